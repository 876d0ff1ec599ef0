// The process's file creation mask, read without changing it: setting the mask to read it
// back would hand another thread's mkdir or open a wrong mask for that moment.
#pragma once
#include <sys/types.h>

mode_t CurrentUmask();
