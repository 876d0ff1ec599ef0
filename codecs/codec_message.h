// The message boxes of the image codecs: task-modal, without owner, caption "System Error".
#pragma once
#include <string>
#include <string_view>

// An error or notice with the exclamation icon and an OK button.
void CodecMessage(std::string_view text);

// printf-style text for the messages that carry a number ("Error: %d!").
std::string CodecFormat(const char* format, int value);
