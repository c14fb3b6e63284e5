#pragma once

// The product's name: the main window's title, and the title of a window whose
// design gives it none (the window system would show the program's file name
// instead).
inline constexpr const char *kProductName = "澄汇视音频会议";
