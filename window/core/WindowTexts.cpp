// The error box's text.
#include "WindowTexts.h"

#include <new>

#include "dictconv/Errors.h"

namespace dictconv::window {

std::string WindowTexts::WithAccessKey(std::string_view caption, char key) {
    std::string text(caption);
    const char lower = static_cast<char>(key - 'A' + 'a');
    const std::size_t at = text.find_first_of(std::string{key, lower});
    if (at != std::string::npos) text.insert(at, 1, '&');
    return text;
}

std::string ErrorText(const std::exception_ptr& error, std::string_view moduleName) {
    std::string kind = "Exception";
    std::string message;
    std::string fileName;
    try {
        std::rethrow_exception(error);
    } catch (const EIoError& e) {
        // The kinds the box names are the run time's: its I/O error, and the
        // conversion's error for words that cannot become a dictionary.
        kind = "EInOutError";
        message = e.what();
        fileName = e.FileName();
    } catch (const EBuildError& e) {
        kind = "EConvertError";
        message = e.what();
        fileName = e.FileName();
    } catch (const std::bad_alloc&) {
        kind = "EOutOfMemory";
        message = "Out of memory";
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    if (message.empty() || message.back() != '.') message += '.';
    std::string text = "Exception " + kind + " in module ";
    text += moduleName;
    text += ".\n" + message;
    if (!fileName.empty()) text += "\nFile: " + fileName;
    return text;
}

}  // namespace dictconv::window
