// The home page and the update check. The query names the product as
// "Quillmark/Tavrel (Selvandor)" escaped for a URL (a space becomes "+",
// letters, digits, "." and "/" stay, every other unit becomes "%" and at
// least two upper-case hexadecimal digits) and the version as "&v=" and
// the program's one version (program_version.h), as the About box shows it.
#include "dialogs/web_links.h"

#include <cstdio>
#include <cstring>

#include "web_addresses.h"

namespace {

constexpr char16_t UpdatePath[] = u"/cgi-bin/upgrade?p=arm/";
constexpr char16_t ProductName[] = u"Quillmark/Tavrel (Selvandor)";
constexpr char16_t VersionParameter[] = u"&v=";

// Appends text at *length, keeping room for the 0; false when it does not fit.
bool Append(WCHAR* url, int& length, const char16_t* text)
{
    for (; *text; ++text) {
        if (length >= UpdateUrlCapacity - 1) return false;
        url[length++] = *text;
    }
    url[length] = 0;
    return true;
}

bool KeptAsIs(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.' || c == u'/';
}

}  // namespace

void OpenUrl(HWND owner, LPCWSTR url)
{
    SHELLEXECUTEINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = u"Open";
    info.lpFile = url;
    ShellExecuteEx(&info);
}

void OpenHomePage(HWND owner) { OpenUrl(owner, HomePageUrl); }

bool BuildUpdateUrl(LPCWSTR endpoint, WCHAR* url)
{
    std::memset(url, 0, UpdateUrlCapacity * sizeof(WCHAR));
    int length = 0;
    bool fits = Append(url, length, endpoint) && Append(url, length, UpdatePath);
    for (const char16_t* p = ProductName; fits && *p; ++p) {
        char16_t piece[8] = {};
        if (*p == u' ') piece[0] = u'+';
        else if (KeptAsIs(*p)) piece[0] = *p;
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%%%.2X", static_cast<unsigned>(*p));
            for (int i = 0; hex[i]; ++i) piece[i] = static_cast<char16_t>(hex[i]);
        }
        fits = Append(url, length, piece);
    }
    fits = fits && Append(url, length, VersionParameter) && Append(url, length, ProgramVersion);
    if (!fits) url[0] = 0;
    return fits;
}

void CheckForUpdates(HWND owner)
{
    WCHAR url[UpdateUrlCapacity];
    // The build refuses an endpoint that would not fit, so this always does.
    if (BuildUpdateUrl(UpdateEndpoint, url)) OpenUrl(owner, url);
}
