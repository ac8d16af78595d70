/*
 * Turns an I/O error code into an exception: TextOf picks the message for the code, and the
 * constructor stores both the text and the code.
 */
#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Format.h"

EInOutError::EInOutError(int errorCode) : Exception(TextOf(errorCode)), ErrorCode(errorCode) {}

std::string EInOutError::TextOf(int errorCode) {
  switch (errorCode) {
    case ioFileNotFound: return "File not found";
    case ioPathNotFound: return "Path not found";
    case ioAccessDenied: return "File access denied";
    case ioReadBeyondEnd: return "Read beyond end of file";
    case ioDiskFull: return "Disk full";
    case ioFileNameTooLong: return "File name too long";
    case ioLinkLoop: return "Symbolic link loop";
    // Any other code, such as a raw errno number, is shown as a number, e.g. 13 gives "I/O error
    // 13".
    default: return Format("I/O error %d", errorCode);
  }
}
