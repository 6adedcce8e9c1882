#!/usr/bin/env python3
"""Writes recordkit's geodatabase error table (code -> message number) and the message texts of the
string table from the code ranges below, and the header of named geodatabase result codes that every
library includes (interfaces/geodatabase/result_codes.h) from the name table below. Run from the
recordkit folder; the outputs are committed."""

COMMON = [(0x80004005, 694), (0x80070057, 791), (0x80004001, 829), (0x8007000E, 848),
          (0x80004003, 850), (0x80004002, 823), (0x8000FFFF, 930), (0x80070005, 603),
          (0x80004004, 601), (0x80040154, 982)]
COMMON_TEXT = {
    694: "Unspecified error.", 791: "The parameter is incorrect.", 829: "Not implemented.",
    848: "Not enough memory to complete the operation.", 850: "Invalid pointer.",
    823: "The interface is not supported.", 930: "Catastrophic failure.", 603: "Access is denied.",
    601: "The operation was aborted.", 982: "The class is not registered.",
}
RANGES = """0x80040201-0x8004022B 0x8004022D-0x80040230 0x80040251-0x8004026A 0x80040301-0x80040315
0x80040351-0x80040364 0x80040401-0x80040419 0x80040451 0x80040501-0x80040513 0x80040551-0x8004055E
0x80040560-0x80040569 0x8004056C-0x80040575 0x80040601-0x80040602 0x80040651-0x80040660
0x80040701-0x80040708 0x80040751-0x80040754 0x80040801-0x80040805 0x80040851-0x8004085A
0x80040901-0x80040907 0x80040909-0x8004090A 0x80040951-0x80040958 0x80041001-0x80041019
0x80041051-0x80041053 0x80041055 0x80041101-0x80041115 0x80041151-0x80041153 0x80041201-0x80041211
0x80041251-0x80041253 0x80041301-0x80041303 0x80041351-0x80041358 0x80041801-0x80041802
0x80041851-0x80041852 0x80041901 0x80041951-0x80041968 0x8004196A-0x80041973 0x80041975-0x8004197B
0x8004197D-0x80041980 0x80041982-0x80041991 0x80042102-0x80042103 0x80042151-0x8004215D
0x8004215F-0x8004216A 0x8004216C-0x8004217F 0x80042251-0x80042279 0x8004227B-0x800422A0
0x800422A2-0x800422A5 0x800422A7-0x800422E4 0x80042501-0x80042502 0x80042601-0x80042611 0x80042701
0x80042801-0x80042811 0x80042851-0x8004285E 0x80042901-0x80042908 0x80042951-0x80042959
0x8004295B-0x80042962 0x80043001-0x80043007 0x80043009-0x80043018"""
TWICE = {0x8004065E, 0x80042102, 0x8004120F, 0x80040416}
SHARED = [(0x80041055, 0x8004217B), (0x8004040B, 0x80041356), (0x8004217D, 0x8004026A),
          (0x80040415, 0x800422B9), (0x800422CE, 0x80043017), (0x80040362, 0x8004198F)]

# The geodatabase result codes that the libraries and their tests use, each named once by what it
# means where it is returned: (code, name, what it says).
NAMES = [
    (0x80040202, "GDB_E_INDEX_OUT_OF_RANGE",
     "An index outside the items it counts: an error record, a cached workspace, a row's value slot."),
    (0x80040203, "GDB_E_CANNOT_COMPACT", "The workspace factory does not compact databases."),
    (0x80040213, "GDB_E_PLAIN_ERROR_INFO",
     "A record copied from an error that the thread held only as plain error information."),
    (0x80040216, "GDB_E_SCHEMA_LOCK_CONFLICT", "An exclusive schema lock refused: others use the dataset."),
    (0x80040217, "GDB_E_NOT_OWNER", "The user does not own the dataset."),
    (0x8004021B, "GDB_E_RELEASE_NOT_CREATABLE",
     "A release text that names no release new geodatabases can be created at."),
    (0x80040251, "GDB_E_NO_CATALOG", "The workspace has no catalog of its geodatabase folder."),
    (0x8004025A, "GDB_E_TARGET_EXISTS", "The folder a geodatabase is moved to exists already."),
    (0x8004022B, "GDB_E_SQL_REJECTED", "An SQL fragment that the syntax check rejects."),
    (0x8004022F, "GDB_E_NEGATIVE_OBJECT_ID", "An object ID below zero."),
    (0x80040305, "GDB_E_UNKNOWN_CONTROLLER_TYPE", "A controller dataset type that a feature class name does not keep."),
    (0x80040315, "GDB_E_UNKNOWN_DATASET_KIND", "A name of a dataset of unknown kind, which opens nothing."),
    (0x80040351, "GDB_E_DATASET_NOT_FOUND", "No dataset, or no member of a container, of that name."),
    (0x80040353, "GDB_E_TABLE_EXISTS", "A table of that name exists already."),
    (0x80040354, "GDB_E_NO_OBJECT_ID_FIELD", "A class without an object-ID field, which cannot be selected by IDs."),
    (0x80040358, "GDB_E_NO_SUCH_FIELD", "A field name that the table does not have."),
    (0x80040361, "GDB_E_ATTACHMENTS_UNSUPPORTED", "The geodatabase's release does not support attachments."),
    (0x80040363, "GDB_E_NO_GLOBAL_ID", "The attachment table has no global ID, or the row holds none."),
    (0x8004040F, "GDB_E_SUBTYPE_NULL", "A null subtype code."),
    (0x80040410, "GDB_E_SUBTYPE_NOT_INTEGER", "A subtype code that is not an integer."),
    (0x8004056F, "GDB_E_DELTA_OF_COMPRESSED_TABLE",
     "A compressed table, which has no edit-session table and cannot be edited."),
    (0x80040570, "GDB_E_COMPRESSED_READ_ONLY", "A change to a compressed table, which is read-only."),
    (0x80040573, "GDB_E_NO_COMPRESSED_READER", "The compressed table has no reader to read it."),
    (0x80040651, "GDB_E_BAD_GUID", "A text given to a GUID field that is not a GUID."),
    (0x80040652, "GDB_E_INVALID_NAME",
     "A name that is empty once its blanks are trimmed, or one that cannot be made valid."),
    (0x80040653, "GDB_E_FIELD_INDEX_OUT_OF_RANGE", "A field index outside the row's fields."),
    (0x80040658, "GDB_E_FIELD_NOT_EDITABLE", "A value or shape given to a field that is not editable."),
    (0x80040659, "GDB_E_FIELD_NOT_NULLABLE",
     "A null for a field that takes none, or an object-ID or global-ID field made nullable."),
    (0x80040701, "GDB_E_FIELD_NAME_TOO_LONG", "A field name longer than the 64 characters a table keeps."),
    (0x80040705, "GDB_E_SECOND_OBJECT_ID_FIELD", "A second object-ID field in one field set."),
    (0x80040901, "GDB_E_WRONG_GEOMETRY_TYPE", "A shape of a geometry type that the feature class does not take."),
    (0x80040904, "GDB_E_Z_MISSING", "A shape without Z values for a field that has them."),
    (0x80040905, "GDB_E_Z_NOT_SIMPLE", "A shape whose Z values are not simple."),
    (0x80040907, "GDB_E_Z_NOT_EXPECTED", "A shape with Z values for a field without them."),
    (0x8004090A, "GDB_E_Z_POLYLINE_NEEDS_NEWER_RELEASE",
     "A Z-aware polyline with vertical segments, which a geodatabase below release 2.4 refuses."),
    (0x80040955, "GDB_E_BAD_FIELD_VALUE",
     "A value its field cannot store: a text too long, a shape, blob or raster without its object."),
    (0x80040958, "GDB_E_RECYCLED_ROW_IN_EDIT", "A recycled row stored while its workspace is being edited."),
    (0x80041005, "GDB_E_GEOMETRY_ATTRIBUTES_FAILED", "The class could not write the area and length of a new shape."),
    (0x8004100C, "GDB_E_ROW_DELETED", "The row has been deleted."),
    (0x8004100D, "GDB_E_CANNOT_CONVERT_VALUE", "A value that cannot be converted to the field's type."),
    (0x80041010, "GDB_E_CLASS_CANNOT_SPLIT",
     "A feature of a class of neither polylines nor polygons, which does not split."),
    (0x80041011, "GDB_E_POLYGON_SPLIT_NEEDS_POLYLINE", "A polygon split by something other than a polyline."),
    (0x80041012, "GDB_E_POLYLINE_SPLIT_NEEDS_POINT", "A polyline split by something other than a point."),
    (0x80041013, "GDB_E_POINT_DOES_NOT_SPLIT", "A point that does not split the polyline, such as one at its end."),
    (0x80041014, "GDB_E_CUT_GIVES_NO_PIECES", "A cut that leaves the polygon in no pieces."),
    (0x80041016, "GDB_E_NO_ROW_EVENTS", "The row's controlling unknown has no row event hooks."),
    (0x80041051, "GDB_E_CURSOR_OPERATION_NOT_ALLOWED", "An operation that this kind of cursor does not allow."),
    (0x80041203, "GDB_E_NOT_IN_CLASS_SPATIAL_REFERENCE", "A shape whose spatial reference is not the class's."),
    (0x80041207, "GDB_E_NO_SPATIAL_REFERENCE", "A geometry definition without a spatial reference."),
    (0x80041252, "GDB_E_SHAPE_WITHOUT_RELATIONS", "A query shape that the stores cannot test relations against."),
    (0x80042851, "GDB_E_RELATIONSHIP_ORIGIN_UNREADABLE", "An origin object whose key cannot be read."),
    (0x80042852, "GDB_E_RELATIONSHIP_NOT_STORED", "The relationship could not be written."),
    (0x80042902, "GDB_E_NO_VALIDATOR", "The row's class does not validate its rows."),
    (0x80040E59, "GDB_E_BAD_RECORD_PARAMETERS",
     "The parameters of an error record are missing or are not its two texts."),
    (0x80041590, "GDB_E_SNAP_FAILED", "A shape that could not be snapped to the spatial reference it was moved into."),
    (0x80043066, "GDB_E_UNKNOWN_ENUMERATION_TEXT", "A text that names no value of the enumeration it is read as."),
    (0x80040211, "GDB_E_SWAP_FILE_FAILED", "A swap file refused a read, write, insert or delete."),
    (0x80040556, "GDB_E_TRUNCATE_IN_EDIT_SESSION", "A table truncated inside an edit session."),
    (0x80040952, "GDB_E_NO_ROW_WITH_OID", "No row has the object ID asked for."),
    (0x80041006, "GDB_E_DELETE_MESSAGES_FAILED", "The delete messages to the rows failed."),
    (0x80041009, "GDB_E_CHANGE_MESSAGES_FAILED", "The change messages to moved or rotated rows failed."),
    (0x8004100A, "GDB_E_MOVE_NOTIFICATION_FAILED", "The class's move notification failed."),
    (0x8004100B, "GDB_E_ROTATE_NOTIFICATION_FAILED", "The class's rotate notification failed."),
    (0x80040229, "GDB_E_NO_PLACE_FOR_RECORD",
     "A record file has no valid place for the record: its pointers are exhausted or the ID is bad."),
    (0x80040956, "GDB_E_OBJECT_ID_TAKEN", "A row inserted under an object ID that a row already has."),
    (0x80040207, "GDB_E_SQL_NOT_SUPPORTED", "An SQL statement that does not parse, check or is not supported."),
]
# The named codes that the error table does not hold (they have no message of their own). The
# header says so, and recordkit's tests check this claim and its converse against the table.
OUTSIDE_TABLE = {0x80040E59, 0x80041590, 0x80043066}


def codes():
    out = []
    for item in RANGES.split():
        lo, _, hi = item.partition("-")
        lo = int(lo, 16)
        hi = int(hi, 16) if hi else lo
        out.extend(range(lo, hi + 1))
    return out

def write_result_codes(path):
    """The named codes, those in the error table first, each with its meaning, and the list of all of
    them with the header's claim of which the table holds."""
    assert len({c for c, _, _ in NAMES}) == len(NAMES) and len({n for _, n, _ in NAMES}) == len(NAMES)
    assert OUTSIDE_TABLE <= {c for c, _, _ in NAMES}
    inside = sorted((c, n, t) for c, n, t in NAMES if c not in OUTSIDE_TABLE)
    outside = sorted((c, n, t) for c, n, t in NAMES if c in OUTSIDE_TABLE)
    with open(path, "w") as f:
        f.write("// Generated by recordkit/tools/make_error_tables.py from its name table; do not edit.\n"
                "// The geodatabase result codes that the libraries return and expect, each named once by what\n"
                "// it means. Those before the last group have a message in recordkit's geodatabase error table.\n"
                "#pragma once\n#include <platform/types.h>\n")
        for group, heading in ((inside, None), (outside, "Outside the error table: codes without a message.")):
            f.write("\n")
            if heading:
                f.write(f"// {heading}\n")
            for code, name, text in group:
                f.write(f"// {text}\ninline constexpr HRESULT {name} = MakeHResult(0x{code:08X}u);\n")
        f.write("\n// Every named code, and whether the error table holds it (which recordkit's tests check).\n"
                "struct GeodatabaseResultCode {\n  const char* name;\n  HRESULT code;\n  bool inErrorTable;\n};\n"
                "inline constexpr GeodatabaseResultCode kGeodatabaseResultCodes[] = {\n")
        for code, name, _ in inside + outside:
            f.write(f"    {{\"{name}\", {name}, {'false' if code in OUTSIDE_TABLE else 'true'}}},\n")
        f.write("};\n")


def main():
    rows = list(COMMON)
    used = {n for _, n in COMMON}
    partner = {}
    for a, b in SHARED:
        partner[a] = b
        partner[b] = a
    number = {}
    next_free = 601
    for code in codes():
        if code in partner and partner[code] in number:
            n = number[partner[code]]
        else:
            while next_free in used:
                next_free += 1
            n = next_free
            used.add(n)
        number[code] = n
        rows.append((code, n))
        if code in TWICE:
            rows.append((code, n))
    distinct = {c for c, _ in rows}
    texts = {n: COMMON_TEXT.get(n, f"The geodatabase operation failed (message {n}).") for _, n in rows}
    assert len(rows) == 710 and len(distinct) == 706 and len(texts) == 700, (len(rows), len(distinct), len(texts))
    with open("errors/fdo_error_map_rows.inc", "w") as f:
        f.write("// Generated by tools/make_error_tables.py; do not edit.\n")
        for code, n in rows:
            f.write(f"{{0x{code:08X}u, {n}, 0}},\n")
    with open("module/message_texts.inc", "w") as f:
        f.write("// Generated by tools/make_error_tables.py; do not edit.\n")
        for n in sorted(texts):
            f.write(f'{{{n}, L"{texts[n]}"}},\n')
    write_result_codes("../interfaces/include/interfaces/geodatabase/result_codes.h")


main()
