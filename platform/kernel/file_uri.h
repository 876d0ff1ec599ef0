// File URIs as the desktop's specifications write them: "file://" and the absolute path with
// every byte but the unreserved characters and '/' percent-encoded.
#pragma once
#include <string>
#include <string_view>

std::string PercentEncodePath(std::string_view path);
std::string FileUri(std::string_view absolutePath);
