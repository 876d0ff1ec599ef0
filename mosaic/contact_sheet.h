// A contact sheet: the pictures of a directory painted as the main mosaic paints them, with
// their file names, in a grid window tall enough for every row, and taken from the window's
// surface as a 24-bit picture. Thumbnails come from (and go to) the thumbnail cache as the
// mosaic's loader makes them.
#pragma once
#include <functional>
#include <memory>
#include <string>

class BitmapFile;

struct ContactSheetRequest {
    std::string directory; // the pictures: every file of a picture type in it
    std::string cacheRoot; // empty: no cache
    int columns = 6;
    int boxCx = 80; // the picture box
    int boxCy = 60;
    int storedCx = 80; // the stored size of the cached thumbnails
    int storedCy = 60;
    // Called after every thumbnail with the number made so far and the number of pictures.
    std::function<void(int done, int total)> progress;
};

struct ContactSheet {
    int pictures = 0; // on the sheet
    int made = 0;     // decoded, shrunk and cached
    int fromCache = 0;
    int notShrunk = 0; // not larger than the stored size: used as read
    int notCached = 0; // made, but the cache file could not be written
    int failed = 0;    // could not be read: left off the sheet
    int columns = 0;
    int rows = 0;
    std::unique_ptr<BitmapFile> picture; // null when there is no picture or no sheet could be made
    std::string error;                   // why there is no sheet although there are pictures
};

ContactSheet MakeContactSheet(const ContactSheetRequest& request);

// The size of the grid window for n pictures: the client width that gives exactly `columns`
// columns with margins of gridLeft on both sides, and the height that shows every row.
struct ContactSheetSize {
    int width = 0;
    int height = 0;
};
class MosaicWnd;
ContactSheetSize ContactSheetSizeFor(const MosaicWnd& mosaic, int pictures, int columns);
