// What an export options dialog of the codecs ends with.
#pragma once

// result 1 for OK, 0 for Cancel; settings as the dialog held them when it ended.
template <typename Settings>
struct OptionsChoice {
    int result = 0;
    Settings settings;
};
