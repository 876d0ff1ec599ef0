// What `vellumi --version` prints: the program's version and the versions of the libraries
// it runs on.
#pragma once
#include <string>

std::string VersionText();
