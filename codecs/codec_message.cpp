/*
 * Shows the codecs' message boxes and builds their numbered texts.
 */
#include "codecs/codec_message.h"

#include <cstdio>

#include "platform/user/dialogs/message_box.h"

void CodecMessage(std::string_view text)
{
    MessageBox(nullptr, text, "System Error", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

std::string CodecFormat(const char* format, int value)
{
    // Longer text is cut to 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
