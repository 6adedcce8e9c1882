// The library's component table, type library and (empty) string table.
#include <framework/component_table.h>
#include <framework/module.h>
#include <platform/api.h>

#include "xml_attributes.h"
#include "xml_flags.h"
#include "xml_namespaces.h"
#include "xml_reader.h"
#include "xml_serializer.h"
#include "xml_writer.h"

const GUID* const g_typeLibraryId = &LIBID_ovixXML;
const wchar_t* const g_typeLibraryName = L"ovixXML";

ComponentRecord g_components[] = {
    ClassRecord<xml_classes::XMLSerializer>(&CLSID_XMLSerializer, L"XMLSerializer"),
    ClassRecord<xml_classes::XMLWriter>(&CLSID_XMLWriter, L"XMLWriter"),
    ClassRecord<xml_classes::XMLReader>(&CLSID_XMLReader, L"XMLReader"),
    ClassRecord<xml_classes::XMLAttributes>(&CLSID_XMLAttributes, L"XMLAttributes"),
    ClassRecord<xml_classes::XMLNamespaces>(&CLSID_XMLNamespaces, L"XMLNamespaces"),
    ClassRecord<xml_classes::XMLFlags>(&CLSID_XMLFlags, L"XMLFlags"),
    {},
};

extern "C" {

OVIX_EXPORT extern const OvixStringEntry ovixStringTable[];
OVIX_EXPORT extern const char ovixTypeLibrary[];

const OvixStringEntry ovixStringTable[] = {
    {0, nullptr},
};

// The type library's description; OVIX_XML_LIBID is given by the build.
const char ovixTypeLibrary[] = "OVIX-TYPELIB 1\nname=ovixXML\nguid=" OVIX_XML_LIBID "\nversion=1.0\nlcid=0\n";

}  // extern "C"
