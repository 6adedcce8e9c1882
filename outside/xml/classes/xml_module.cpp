// The library's component table; the build generates its type library and string table.
#include <framework/component_table.h>

#include "xml_attributes.h"
#include "xml_flags.h"
#include "xml_namespaces.h"
#include "xml_reader.h"
#include "xml_serializer.h"
#include "xml_writer.h"

using namespace framework;

ComponentRecord g_components[] = {
    ClassRecord<xml::XMLSerializer>(&CLSID_XMLSerializer, L"XMLSerializer"),
    ClassRecord<xml::XMLWriter>(&CLSID_XMLWriter, L"XMLWriter"),
    ClassRecord<xml::XMLReader>(&CLSID_XMLReader, L"XMLReader"),
    ClassRecord<xml::XMLAttributes>(&CLSID_XMLAttributes, L"XMLAttributes"),
    ClassRecord<xml::XMLNamespaces>(&CLSID_XMLNamespaces, L"XMLNamespaces"),
    ClassRecord<xml::XMLFlags>(&CLSID_XMLFlags, L"XMLFlags"),
    {},
};
