// The window's texts, the same in every view, and the error box's text.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace dictconv::window {

namespace WindowTexts {

inline constexpr char Caption[] = "Dictionary Converter";
inline constexpr char WordListLabel[] = "Word List Filename:";   // Label1
inline constexpr char DictionaryLabel[] = "Dictionary Filename:";  // Label2
inline constexpr char SelectCaption[] = "Select";
inline constexpr char ConvertCaption[] = "Convert";

// Keys, as in a Windows dialog whose default button is Convert: Enter
// presses the focused button, and Convert when the focus is in a field;
// Space presses the focused button; Tab goes InputFileField,
// InputSelectButton, OutputFileField, OutputSelectButton, Button1.
// Alt+letter shortcuts: the letter (upper case) of each caption that takes
// the focus to the label's field, or presses Convert. The captions keep
// their words; the views underline the letter (WithAccessKey).
inline constexpr char WordListKey = 'W';
inline constexpr char DictionaryKey = 'D';
inline constexpr char ConvertKey = 'C';

// caption with "&" put before the first letter that is key in either case
// ("&Convert"), as both toolkits mark a caption's Alt letter; caption as it
// is when it has none.
std::string WithAccessKey(std::string_view caption, char key);

// The summary's menu item that copies its lines, and its letter.
inline constexpr char CopyCaption[] = "Copy";
inline constexpr char CopyKey = 'C';

// The accessible names of the controls that show no text of their own, or
// one that alone says too little: the fields take their label's text.
inline constexpr char WordListFieldName[] = "Word List Filename:";
inline constexpr char DictionaryFieldName[] = "Dictionary Filename:";
inline constexpr char WordListSelectName[] = "Select Word List Filename";
inline constexpr char DictionarySelectName[] = "Select Dictionary Filename";
inline constexpr char ProgressBarName[] = "Progress";
inline constexpr char StatusBarName[] = "Status";

// The default extensions of the two file dialogs, without the dot.
inline constexpr char WordListExtension[] = "TXT";
inline constexpr char DictionaryExtension[] = "DAW";

inline constexpr char EnterWordListName[] = "Please enter a Word List Filename.";
inline constexpr char EnterDictionaryName[] = "Please enter a Dictionary Filename.";
inline constexpr char StopQuestion[] = "A conversion is running. Stop it and quit?";
// Shown at the press of Convert, before the builder's first notification.
inline constexpr char ReadingWordList[] = "Reading word list...";
inline constexpr char ErrorBoxTitle[] = "Application Error";

}  // namespace WindowTexts

// The text of the "Application Error" box for error, which ended a
// conversion or escaped an event handler: "Exception KIND in module MODULE.",
// a line with the message ending in a full stop, and "File: NAME" when the
// error names a file. KIND is EInOutError, EConvertError, EOutOfMemory
// (std::bad_alloc) or Exception; moduleName is the program file's name
// without its folder ("dictconv", "dictconv.exe").
std::string ErrorText(const std::exception_ptr& error, std::string_view moduleName);

}  // namespace dictconv::window
