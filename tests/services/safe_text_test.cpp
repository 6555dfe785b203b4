/*
 * Checks how texts are masked before they are shown or logged elsewhere: server() hides web
 * addresses, uri values and known host names, and clean() also hides IP addresses and named values
 * such as port. Both replace the hidden part with the same three dots and leave the words around
 * it. Hosts added with addHost() belong to the class and not to an object, so they stay known to
 * tests that run later in the same process.
 */
#include "tavlo/services/safe_text.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

struct ScrubCase {
    const char* input;
    const char* expected;
};

TEST(SafeText, ServerMasksAddressesUriValuesAndHosts)
{
    // The closing bracket, quote or comma after an address is not part of it and stays. A masked
    // uri value is written back as "uri = ", whatever its case and spacing were. An IP address
    // passes here; only clean() hides it.
    const std::vector<ScrubCase> cases = {
        { "", "" }, { "GET https://api.example.org/v1?q=1 failed", "GET ••• failed" },
        { "(see http://a.b/c) and 'ftp://x/y'", "(see •••) and '•••'" },
        { "open file:///C:/data/x.pdf", "open •••" }, { "URI = /path/x, next", "uri = •••, next" },
        { "uri=content://doc)", "uri = •••)" }, { "connect to OLVANE.com failed", "connect to ••• failed" },
        { "printer at 192.168.1.5:9100", "printer at 192.168.1.5:9100" },
        { "plain text stays", "plain text stays" }, { "3://x", "3://x" }, // a scheme starts with a letter
    };
    for (const ScrubCase& c : cases)
        EXPECT_EQ(SafeText::server(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(SafeText, CleanAlsoMasksIpAddressesAndNamedValues)
{
    // The near misses matter as much as the hits: five numbers with dots are a version and
    // 12:30:45 is a time, so both stay. An address is masked together with its port, and a lookup
    // text without a closing quote gets one.
    const std::vector<ScrubCase> cases = {
        { "", "" },
        { "Failed host lookup: 'printer.local' (OS Error)", "Failed host lookup: '•••' (OS Error)" },
        { "Host Lookup:'abc", "host lookup: '•••'" },
        { "address = 10.0.0.7, port = 9100", "address = •••, port = •••" },
        { "Port=9100;", "Port = •••;" },
        { "connect 10.0.0.7:9100 refused", "connect ••• refused" },
        { "v1.2.3.4.5 is a version", "v1.2.3.4.5 is a version" },
        { "at [fe80::1]:9100 now", "at ••• now" },
        { "2001:0db8:0000:0000:0000:ff00:0042:8329 down", "••• down" },
        { "fe80::1 down", "••• down" },
        { "to ::1 only", "to ••• only" },
        { "at 12:30:45", "at 12:30:45" },
        { "see https://olvane.com/x", "see •••" },
    };
    for (const ScrubCase& c : cases)
        EXPECT_EQ(SafeText::clean(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(SafeText, AddedHostsAreMaskedInAnyCase)
{
    // The name is trimmed when added and matched in any case. server() hides only the host and
    // leaves ":443", and "ab" stays readable because it was refused.
    SafeText::addHost("  Shop.Example.NET ");
    SafeText::addHost("ab"); // too short to add
    EXPECT_EQ(
        SafeText::server("sync with shop.example.net:443 ab"), QString::fromUtf8("sync with •••:443 ab"));
    EXPECT_EQ(SafeText::clean("SHOP.EXAMPLE.NET"), QString::fromUtf8("•••"));
}

} // namespace
} // namespace tavlo
