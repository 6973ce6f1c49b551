// main.cpp -- the executable: the platform's runtime with the game on top.
#include "game/game.hpp"
#include "platform/runtime.hpp"

int main(int argc, char** argv) {
    return platform::run_platform(game_main, {kGameTitle, "slot-machine", "SlotMachine"}, argc,
                                  argv);
}
