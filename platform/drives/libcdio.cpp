// What the disc image and the real drive share of libcdio: its log
// handler and the reading of a table of contents.
#include "drives/libcdio.h"

#include <cdio/logging.h>

#include <cstdio>

namespace plat::drives {

void InstallCdioLogHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    cdio_log_set_handler([](cdio_log_level_t level, const char* message) {
        if (level >= CDIO_LOG_ERROR) std::fprintf(stderr, "libcdio: %s\n", message);
    });
}

CdIo_t* OpenCdDrive(std::string* path, std::string* error) {
    CdIo_t* cdio = cdio_open(path->empty() ? nullptr : path->c_str(), DRIVER_DEVICE);
    if (!cdio) {
        *error = (path->empty() ? std::string("the CD drive") : *path) + ": cannot be opened";
        return nullptr;
    }
    if (path->empty()) {
        if (char* name = cdio_get_default_device(cdio)) {
            *path = name;
            cdio_free(name);
        }
    }
    return cdio;
}

bool ReadCdioToc(CdIo_t* cdio, Toc* toc) {
    *toc = Toc{};
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
    for (track_t t = first; t < first + count; ++t) {
        toc->starts.push_back(static_cast<uint32_t>(cdio_get_track_lba(cdio, t)));
        toc->audio.push_back(cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO);
    }
    toc->leadOut = static_cast<uint32_t>(cdio_get_track_lba(cdio, CDIO_CDROM_LEADOUT_TRACK));
    // The disc's CD-TEXT, in its first language (libcdio gives it as UTF-8;
    // the album-wide block is track 0).
    if (cdtext_t* text = cdio_get_cdtext(cdio)) {
        auto field = [&](cdtext_field_t f, track_t t) {
            const char* value = cdtext_get_const(text, f, t);
            return value ? CleanDiscText(value) : std::string();
        };
        toc->text.title = field(CDTEXT_FIELD_TITLE, 0);
        toc->text.performer = field(CDTEXT_FIELD_PERFORMER, 0);
        for (track_t t = first; t < first + count; ++t) toc->text.trackTitles.push_back(field(CDTEXT_FIELD_TITLE, t));
    }
    return toc->leadOut > toc->starts.back();
}

}  // namespace plat::drives
