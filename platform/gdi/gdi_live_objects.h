// How many GDI objects and device contexts are alive, so that a test can show that it
// leaks neither. Stock objects are not counted: they live as long as the program.
#pragma once

int LiveGdiObjectCount();
int LiveDeviceContextCount();
