// platform.hpp -- everything the game may call. game/ includes this header only.
#pragma once

#include "checked_array.hpp"
#include "data.hpp"
#include "draw.hpp"
#include "errors.hpp"
#include "events.hpp"
#include "files.hpp"
#include "image.hpp"
#include "input.hpp"
#include "low_memory.hpp"
#include "random.hpp"
#include "runtime.hpp"
#include "sound.hpp"
#include "text.hpp"
#include "timing.hpp"
#include "window.hpp"
