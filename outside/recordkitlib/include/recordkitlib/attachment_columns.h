// The column names of an attachment table. Creating the table, recognising an existing one and
// listing its attachments all use these, so that the three agree.
#pragma once

namespace recordkitlib {

inline constexpr const wchar_t c_fnAttachmentTableID[] = L"ATTACHMENTID";
inline constexpr const wchar_t c_fnAttachmentTableParentId[] = L"REL_OBJECTID";
inline constexpr const wchar_t c_fnAttachmentTableContentType[] = L"CONTENT_TYPE";
inline constexpr const wchar_t c_fnAttachmentTableName[] = L"ATT_NAME";
inline constexpr const wchar_t c_fnAttachmentTableSize[] = L"DATA_SIZE";
inline constexpr const wchar_t c_fnAttachmentTableData[] = L"DATA";

}  // namespace recordkitlib
