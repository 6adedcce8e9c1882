// The table of known geodatabase releases.
#include <geostore/geomodel_util.h>

namespace geostore {

const GeodatabaseReleaseEntry
    GeomodelUtil::supportedReleases[GeomodelUtil::kSupportedReleaseCount] = {
        {0, 0, 2, true, -1},   //
        {1, 0, 0, true, -1},   //
        {1, 1, 0, true, -1},   //
        {1, 2, 0, true, -1},   //
        {1, 3, -1, true, 0},   //
        {1, 3, 0, true, 0},    //
        {2, 0, -1, true, 1},   //
        {2, 0, 0, true, 1},    //
        {2, 0, 1, true, 1},    //
        {2, 2, -1, true, 2},   //
        {2, 2, -2, true, 2},   //
        {2, 2, -3, true, 2},   //
        {2, 2, -4, true, 2},   //
        {2, 2, 0, true, 2},    //
        {2, 3, 0, true, 2},    //
        {2, 4, -1, false, 4},  // the 2.4 builds lead to 3.0.-1; there is no 2.4.0
        {2, 4, -2, false, 4},  //
        {2, 4, -3, false, 4},  //
        {2, 4, -4, false, 4},  //
        {2, 4, -5, false, 4},  //
        {3, 0, -1, true, 4},   //
        {3, 0, 0, true, 4},    // the newest release
};

}  // namespace geostore
