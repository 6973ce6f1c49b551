// Placeholder until the asset maker is written: empty files and a blank icon.
#include <fstream>
#include <string>
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const char* names[] = {"bar.png", "bell.png", "plum.png", "orange.png", "cherry.png", "Vantor.png",
                           "Plank.png", "ScoreTable.png", "Button1Off.png", "Button1On.png",
                           "Button2Off.png", "Button2On.png", "Button3Off.png", "Button3On.png", "Theme.ogg"};
    for (const char* name : names) std::ofstream(std::string(argv[1]) + "/" + name);
    std::ofstream icon(argv[2]);
    icon << "#include <cstdint>\nnamespace platform {\nextern const std::uint32_t kIconPixels[256 * 256] = {};\n}\n";
    return 0;
}
