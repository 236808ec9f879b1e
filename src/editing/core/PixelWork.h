#pragma once

#include "platform/PixelMemory.h"

#include <functional>

// Helpers shared by the pixel transforms.

// Calls work(begin, end) on ranges covering [0, count): the two halves on two threads
// when `pixels` (the work's size) is large enough to gain from it, else once.
void splitInTwo(int count, qint64 pixels, const std::function<void(int begin, int end)>& work);
