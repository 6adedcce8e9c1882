// recordkit's string table: the message texts of the geodatabase error codes, by message number.
#include <platform/api.h>
#include <platform/module.h>

extern "C" {

OVIX_EXPORT extern const OvixStringEntry ovixStringTable[];

const OvixStringEntry ovixStringTable[] = {
#include "module/message_texts.inc"
    {0, nullptr},
};

}  // extern "C"
