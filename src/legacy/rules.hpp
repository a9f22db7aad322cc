#pragma once
// The ruled lines of the console: one text each, shared by the stages that print them.
namespace tavex::rules {

inline constexpr const char* kStars70 = "**********************************************************************";
inline constexpr const char* kPlus70 = "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";
inline constexpr const char* kDashes80 =
    "--------------------------------------------------------------------------------";

}  // namespace tavex::rules
