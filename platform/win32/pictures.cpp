// The layouts' pictures: the application icon and the About picture, from the
// resources linked in with the backend, at the size asked for.
#include <vector>

#include "platform/win32/window_internal.h"

namespace platform::win32 {

namespace {

// The About picture is kept as icon-file bytes, not as an icon resource, so
// the executable carries the application icon alone.
HICON load_picture(platform::Picture picture, int size)
{
    switch (picture) {
    case platform::Picture::none:
        return nullptr;
    case platform::Picture::application_icon:
        return static_cast<HICON>(
            LoadImageW(module(), MAKEINTRESOURCEW(application_icon_id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    case platform::Picture::about_picture: {
        HRSRC found = FindResourceW(module(), MAKEINTRESOURCEW(about_picture_id), MAKEINTRESOURCEW(10));
        if (!found)
            return nullptr;
        HGLOBAL loaded = LoadResource(module(), found);
        const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
        const DWORD length = SizeofResource(module(), found);
        // Icon file: 6-byte header, 16-byte entries; the first entry's
        // image size and offset are at bytes 8 and 12 of the entry.
        if (!bytes || length < 22)
            return nullptr;
        auto read32 = [bytes](DWORD at) {
            return static_cast<DWORD>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        const DWORD image_size = read32(6 + 8);
        const DWORD image_offset = read32(6 + 12);
        if (image_offset > length || image_size > length - image_offset)
            return nullptr;
        return CreateIconFromResourceEx(const_cast<BYTE*>(bytes + image_offset), image_size, TRUE, 0x00030000, size,
                                        size, LR_DEFAULTCOLOR);
    }
    }
    return nullptr;
}

}  // namespace

HICON shared_picture(platform::Picture picture, int size)
{
    struct Made {
        platform::Picture picture;
        int size;
        HICON icon;
    };
    static std::vector<Made> made;
    for (const auto& earlier : made)
        if (earlier.picture == picture && earlier.size == size)
            return earlier.icon;
    HICON icon = load_picture(picture, size);
    made.push_back({picture, size, icon});
    return icon;
}

}  // namespace platform::win32
