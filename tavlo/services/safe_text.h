#pragma once

#include <QString>

namespace tavlo {

// Scrubs addresses and known host names from texts before they are logged or shown.
// Thread-safe: device loops log from their own threads.
class SafeText {
public:
    SafeText() = delete;

    // Three bullets (U+2022).
    static const QString& mask();

    // The host name masked from the start.
    static const QString& builtInHost();

    // The log scrubber: web addresses, "uri" assignments and known host names.
    static QString server(const QString& text);

    // The display scrubber: also IP addresses and address, port, uri and host assignments.
    static QString clean(const QString& text);

    // Adds a host name to the masked set (trimmed, lower case, at least 3 characters).
    static void addHost(const QString& host);
};

} // namespace tavlo
