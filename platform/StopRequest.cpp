/*
 * Puts the cause of a stop into words; a number without a case of its own is named as a signal, so
 * 3 gives "Stopped by signal 3".
 */
#include "platform/StopRequest.h"

#include <csignal>

namespace platform {

std::string DescribeStop(int cause) {
    switch (cause) {
    case WindowClosed: return "Stopped by closing the window";
    case SIGHUP: return "Stopped by SIGHUP";
    case SIGINT: return "Stopped by SIGINT";
    case SIGTERM: return "Stopped by SIGTERM";
    default: return "Stopped by signal " + std::to_string(cause);
    }
}

} // namespace platform
