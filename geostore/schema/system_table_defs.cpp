// The constant definitions of the geodatabase system tables: every column in creation order with
// its type, length and nullability, and every index with its columns. Names that recordkitlib
// gives as constants are taken from those constants, so that the two never disagree.
#include <geostore/system_table_defs.h>
#include <recordkitlib/system_table_names.h>

namespace geostore {

namespace {

constexpr VARIANT_BOOL kNull = VARIANT_TRUE;
constexpr VARIANT_BOOL kNotNull = VARIANT_FALSE;

constexpr FieldDef s_fieldsRelease[] = {
    {recordkitlib::c_fnReleaseMajor, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnReleaseMinor, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnReleaseBugfix, ovixFieldTypeInteger, 0, kNotNull},
};

constexpr FieldDef s_fieldsFeatureDatasets[] = {
    {recordkitlib::c_fnFeatureDatasetsID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnFeatureDatasetsDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnFeatureDatasetsOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnFeatureDatasetsName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnFeatureDatasetsSRID, ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsFeatureDatasets0[] = {
    {recordkitlib::c_fnFeatureDatasetsName, true},
    {recordkitlib::c_fnFeatureDatasetsOwner, true},
    {recordkitlib::c_fnFeatureDatasetsDatabaseName, true}};
constexpr IndexFieldDef s_indexFieldsFeatureDatasets1[] = {
    {recordkitlib::c_fnFeatureDatasetsSRID, true}};
constexpr IndexDef s_indicesFeatureDatasets[] = {
    {L"FeatureDatasetByName", true, true, 3, s_indexFieldsFeatureDatasets0},
    {L"FeatureDatasetBySRID", false, false, 1, s_indexFieldsFeatureDatasets1},
};

constexpr FieldDef s_fieldsObjectClasses[] = {
    {recordkitlib::c_fnObjectClassesID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnObjectClassesDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnObjectClassesOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnObjectClassesName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnObjectClassesAliasName, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnObjectClassesModelName, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnObjectClassesCLSID, ovixFieldTypeString, 38, kNotNull},
    {recordkitlib::c_fnObjectClassesEXTCLSID, ovixFieldTypeString, 38, kNull},
    {recordkitlib::c_fnObjectClassesEXTPROPS, ovixFieldTypeBlob, 0, kNull},
    {recordkitlib::c_fnObjectClassesSubtypeField, ovixFieldTypeString, 64, kNull},
    {recordkitlib::c_fnObjectClassesDatasetID, ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsObjectClasses0[] = {
    {recordkitlib::c_fnObjectClassesName, true},
    {recordkitlib::c_fnObjectClassesOwner, true},
    {recordkitlib::c_fnObjectClassesDatabaseName, true}};
constexpr IndexFieldDef s_indexFieldsObjectClasses1[] = {
    {recordkitlib::c_fnObjectClassesDatasetID, true}};
constexpr IndexFieldDef s_indexFieldsObjectClasses2[] = {
    {recordkitlib::c_fnObjectClassesModelName, true}};
constexpr IndexDef s_indicesObjectClasses[] = {
    {L"ObjectClassByName", true, true, 3, s_indexFieldsObjectClasses0},
    {L"ObjectClassByDatasetID", false, true, 1, s_indexFieldsObjectClasses1},
    {L"ObjectClassByModelName", false, true, 1, s_indexFieldsObjectClasses2},
};

constexpr FieldDef s_fieldsFeatureClasses[] = {
    {recordkitlib::c_fnFeatureClassesObjectClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnFeatureClassesFeatureType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnFeatureClassesGeometryType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnFeatureClassesShapeField, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnFeatureClassesGeomNetworkID, ovixFieldTypeInteger, 0, kNull},
    {recordkitlib::c_fnFeatureClassesGraphID, ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsFeatureClasses0[] = {
    {recordkitlib::c_fnFeatureClassesObjectClassID, true}};
constexpr IndexFieldDef s_indexFieldsFeatureClasses1[] = {
    {recordkitlib::c_fnFeatureClassesGeomNetworkID, true}};
constexpr IndexFieldDef s_indexFieldsFeatureClasses2[] = {
    {recordkitlib::c_fnFeatureClassesGraphID, true}};
constexpr IndexDef s_indicesFeatureClasses[] = {
    {L"FeatureClassByObjectClassID", true, false, 1, s_indexFieldsFeatureClasses0},
    {L"FeatureClassByGeomNetworkID", false, true, 1, s_indexFieldsFeatureClasses1},
    {L"FeatureClassByGraphID", false, true, 1, s_indexFieldsFeatureClasses2},
};

constexpr FieldDef s_fieldsFieldInfo[] = {
    {recordkitlib::c_fnFieldInfoClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnFieldInfoFieldName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnFieldInfoAliasName, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnFieldInfoModelName, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnFieldInfoDefaultDomainName, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnFieldInfoDefaultValueString, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnFieldInfoDefaultValueNumber, ovixFieldTypeDouble, 0, kNull},
    {recordkitlib::c_fnFieldInfoIsRequired, ovixFieldTypeInteger, 0, kNull},
    {recordkitlib::c_fnFieldInfoIsSubtypeFixed, ovixFieldTypeInteger, 0, kNull},
    {recordkitlib::c_fnFieldInfoIsEditable, ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsFieldInfo0[] = {{recordkitlib::c_fnFieldInfoClassID, true}};
constexpr IndexFieldDef s_indexFieldsFieldInfo1[] = {{recordkitlib::c_fnFieldInfoFieldName, true}};
constexpr IndexDef s_indicesFieldInfo[] = {
    {L"FieldInfoByClassId", false, false, 1, s_indexFieldsFieldInfo0},
    {L"FieldInfoByFieldName", false, false, 1, s_indexFieldsFieldInfo1},
};

constexpr FieldDef s_fieldsRelationshipClasses[] = {
    {recordkitlib::c_fnRelationshipClassesID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnRelationshipClassesDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnRelationshipClassesOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnRelationshipClassesName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnRelationshipClassesOriginClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipClassesDestClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipClassesForwardLabel, ovixFieldTypeString, 255, kNull},
    {recordkitlib::c_fnRelationshipClassesBackwardLabel, ovixFieldTypeString, 255, kNull},
    {recordkitlib::c_fnRelationshipClassesCardinality, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipClassesNotification, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipClassesIsComposite, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipClassesIsAttributed, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipClassesOriginPrimaryKey, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnRelationshipClassesDestPrimaryKey, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnRelationshipClassesOriginForeignKey, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnRelationshipClassesDestForeignKey, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnRelationshipClassesDatasetID, ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsRelationshipClasses0[] = {
    {recordkitlib::c_fnRelationshipClassesName, true},
    {recordkitlib::c_fnRelationshipClassesOwner, true},
    {recordkitlib::c_fnRelationshipClassesDatabaseName, true}};
constexpr IndexDef s_indicesRelationshipClasses[] = {
    {L"RelationshipClassByName", true, true, 3, s_indexFieldsRelationshipClasses0},
};

constexpr FieldDef s_fieldsUserMetadata[] = {
    {recordkitlib::c_fnUserMetadataID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnUserMetadataDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnUserMetadataOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnUserMetadataName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnUserMetadataDatasetType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnUserMetadataXml, ovixFieldTypeBlob, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsUserMetadata0[] = {
    {recordkitlib::c_fnUserMetadataName, true},
    {recordkitlib::c_fnUserMetadataOwner, true},
    {recordkitlib::c_fnUserMetadataDatabaseName, true},
    {recordkitlib::c_fnUserMetadataDatasetType, true}};
constexpr IndexDef s_indicesUserMetadata[] = {
    {L"UserMetadataByName", true, true, 4, s_indexFieldsUserMetadata0},
};

constexpr FieldDef s_fieldsExtensions[] = {
    {recordkitlib::c_fnExtensionsID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnExtensionsName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnExtensionsCLSID, ovixFieldTypeString, 38, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsExtensions0[] = {{recordkitlib::c_fnExtensionsName, true}};
constexpr IndexFieldDef s_indexFieldsExtensions1[] = {{recordkitlib::c_fnExtensionsCLSID, true}};
constexpr IndexDef s_indicesExtensions[] = {
    {L"ExtensionsByName", true, false, 1, s_indexFieldsExtensions0},
    {L"ExtensionsByCLSID", true, false, 1, s_indexFieldsExtensions1},
};

constexpr FieldDef s_fieldsExtensionDatasets[] = {
    {recordkitlib::c_fnExtensionDatasetsID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnExtensionDatasetsDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnExtensionDatasetsOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnExtensionDatasetsName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnExtensionDatasetsDatasetID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnExtensionDatasetsProperties, ovixFieldTypeBlob, 0, kNull},
    {recordkitlib::c_fnExtensionDatasetsDatasetType, ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsExtensionDatasets0[] = {
    {recordkitlib::c_fnExtensionDatasetsName, true},
    {recordkitlib::c_fnExtensionDatasetsOwner, true},
    {recordkitlib::c_fnExtensionDatasetsDatabaseName, true}};
constexpr IndexDef s_indicesExtensionDatasets[] = {
    {L"ExtensionDatasetsByName", true, true, 3, s_indexFieldsExtensionDatasets0},
};

constexpr FieldDef s_fieldsRasterCatalogs[] = {
    {recordkitlib::c_fnRasterCatalogsObjectClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRasterCatalogsRasterField, ovixFieldTypeString, 64, kNull},
    {recordkitlib::c_fnRasterCatalogsIsRasterDataset, ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsRasterCatalogs0[] = {
    {recordkitlib::c_fnRasterCatalogsObjectClassID, true}};
constexpr IndexDef s_indicesRasterCatalogs[] = {
    {L"RasterCatalogByObjectClassID", true, false, 1, s_indexFieldsRasterCatalogs0},
};

constexpr FieldDef s_fieldsToolboxes[] = {
    {recordkitlib::c_fnToolboxesID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnToolboxesDB, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnToolboxesOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnToolboxesName, ovixFieldTypeString, 160, kNotNull},
    {L"DisplayName", ovixFieldTypeString, 255, kNull},
    {L"Alias", ovixFieldTypeString, 160, kNull},
    {L"HelpFile", ovixFieldTypeString, 160, kNull},
    {L"HelpContext", ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsToolboxes0[] = {{recordkitlib::c_fnToolboxesName, true}};
constexpr IndexDef s_indicesToolboxes[] = {
    {L"ToolboxesByName", true, false, 1, s_indexFieldsToolboxes0},
};

constexpr FieldDef s_fieldsToolboxes90[] = {
    {recordkitlib::c_fnToolboxesID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnToolboxesDB, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnToolboxesOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnToolboxesName, ovixFieldTypeString, 160, kNotNull},
    {L"Alias", ovixFieldTypeString, 160, kNull},
    {L"HelpFile", ovixFieldTypeString, 160, kNull},
    {L"HelpContext", ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsToolboxes900[] = {{recordkitlib::c_fnToolboxesName, true}};
constexpr IndexDef s_indicesToolboxes90[] = {
    {L"ToolboxesByName", true, false, 1, s_indexFieldsToolboxes900},
};

constexpr FieldDef s_fieldsAnnoSymbols[] = {
    {L"ID", ovixFieldTypeOID, 0, kNotNull},
    {L"Symbol", ovixFieldTypeBlob, 0, kNull},
};

constexpr FieldDef s_fieldsDomains[] = {
    {recordkitlib::c_fnDomainsID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnDomainsOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnDomainsDomainName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnDomainsDomainType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnDomainsDescription, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnDomainsFieldType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnDomainsMergePolicy, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnDomainsSplitPolicy, ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsDomains0[] = {{recordkitlib::c_fnDomainsDomainName, true},
                                                   {recordkitlib::c_fnDomainsOwner, true}};
constexpr IndexDef s_indicesDomains[] = {
    {L"DomainByName", true, true, 2, s_indexFieldsDomains0},
};

constexpr FieldDef s_fieldsCodedValueDomains[] = {
    {recordkitlib::c_fnCodedValueDomainsDomainID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnCodedValueDomainsCodedValues, ovixFieldTypeBlob, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsCodedValueDomains0[] = {
    {recordkitlib::c_fnCodedValueDomainsDomainID, true}};
constexpr IndexDef s_indicesCodedValueDomains[] = {
    {L"ValueDomainByID", true, false, 1, s_indexFieldsCodedValueDomains0},
};

constexpr FieldDef s_fieldsRangeDomains[] = {
    {recordkitlib::c_fnRangeDomainsDomainID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRangeDomainsMinValue, ovixFieldTypeDouble, 0, kNotNull},
    {recordkitlib::c_fnRangeDomainsMaxValue, ovixFieldTypeDouble, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsRangeDomains0[] = {
    {recordkitlib::c_fnRangeDomainsDomainID, true}};
constexpr IndexDef s_indicesRangeDomains[] = {
    {L"RangeDomainByID", true, false, 1, s_indexFieldsRangeDomains0},
};

constexpr FieldDef s_fieldsSubtypes[] = {
    {recordkitlib::c_fnSubtypesID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnSubtypesClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnSubtypesSubtypeCode, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnSubtypesSubtypeName, ovixFieldTypeString, 160, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsSubtypes0[] = {{recordkitlib::c_fnSubtypesClassID, true}};
constexpr IndexDef s_indicesSubtypes[] = {
    {L"SubtypeByClassByID", false, false, 1, s_indexFieldsSubtypes0},
};

constexpr FieldDef s_fieldsDefaultValues[] = {
    {recordkitlib::c_fnDefaultValuesClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnDefaultValuesFieldName, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnDefaultValuesSubtype, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnDefaultValuesDefaultNumber, ovixFieldTypeDouble, 0, kNull},
    {recordkitlib::c_fnDefaultValuesDefaultString, ovixFieldTypeString, 160, kNull},
};

constexpr IndexFieldDef s_indexFieldsDefaultValues0[] = {
    {recordkitlib::c_fnDefaultValuesClassID, true}};
constexpr IndexDef s_indicesDefaultValues[] = {
    {L"ValuesClassByID", false, false, 1, s_indexFieldsDefaultValues0},
};

constexpr FieldDef s_fieldsValidationRules[] = {
    {recordkitlib::c_fnValidationRulesID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnValidationRulesRuleType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnValidationRulesClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnValidationRulesRuleCategory, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnValidationRulesHelpString, ovixFieldTypeString, 160, kNull},
};

constexpr FieldDef s_fieldsAttributeRules[] = {
    {recordkitlib::c_fnAttributeRulesRuleID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnAttributeRulesSubtype, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnAttributeRulesFieldName, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnAttributeRulesDomainName, ovixFieldTypeString, 160, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsAttributeRules0[] = {
    {recordkitlib::c_fnAttributeRulesRuleID, true}};
constexpr IndexDef s_indicesAttributeRules[] = {
    {L"AttributeRuleByRuleID", true, false, 1, s_indexFieldsAttributeRules0},
};

constexpr FieldDef s_fieldsRelationshipRules[] = {
    {recordkitlib::c_fnRelationshipRulesRuleID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipRulesOriginSubtype, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipRulesOriginMinCard, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipRulesOriginMaxCard, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipRulesDestSubtype, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipRulesDestMinCard, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnRelationshipRulesDestMaxCard, ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsRelationshipRules0[] = {
    {recordkitlib::c_fnRelationshipRulesRuleID, true}};
constexpr IndexDef s_indicesRelationshipRules[] = {
    {L"RelationshipRuleByRuleID", true, false, 1, s_indexFieldsRelationshipRules0},
};

constexpr FieldDef s_fieldsEdgeConnRules[] = {
    {recordkitlib::c_fnEdgeConnRulesRuleID, ovixFieldTypeInteger, 0, kNotNull},
    {L"FromClassID", ovixFieldTypeInteger, 0, kNotNull},
    {L"FromSubtype", ovixFieldTypeInteger, 0, kNotNull},
    {L"ToClassID", ovixFieldTypeInteger, 0, kNotNull},
    {L"ToSubtype", ovixFieldTypeInteger, 0, kNotNull},
    {L"Junctions", ovixFieldTypeBlob, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsEdgeConnRules0[] = {
    {recordkitlib::c_fnEdgeConnRulesRuleID, true}};
constexpr IndexDef s_indicesEdgeConnRules[] = {
    {L"EdgeConnRuleByRuleID", true, false, 1, s_indexFieldsEdgeConnRules0},
};

constexpr FieldDef s_fieldsJnConnRules[] = {
    {recordkitlib::c_fnJnConnRulesRuleID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesEdgeClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesEdgeSubtype, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesJunctionClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesJunctionSubtype, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesEdgeMinCard, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesEdgeMaxCard, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesJunctionMinCard, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesJunctionMaxCard, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnJnConnRulesIsDefault, ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsJnConnRules0[] = {{recordkitlib::c_fnJnConnRulesRuleID, true}};
constexpr IndexDef s_indicesJnConnRules[] = {
    {L"JnConnRuleByRuleID", true, false, 1, s_indexFieldsJnConnRules0},
};

constexpr FieldDef s_fieldsGeomNetworks[] = {
    {recordkitlib::c_fnGeomNetworksID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnGeomNetworksDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnGeomNetworksOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnGeomNetworksName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnGeomNetworksNetworkType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnGeomNetworksDatasetID, ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsGeomNetworks0[] = {
    {recordkitlib::c_fnGeomNetworksName, true},
    {recordkitlib::c_fnGeomNetworksOwner, true},
    {recordkitlib::c_fnGeomNetworksDatabaseName, true}};
constexpr IndexDef s_indicesGeomNetworks[] = {
    {L"GeomNetworksByName", true, true, 3, s_indexFieldsGeomNetworks0},
};

constexpr FieldDef s_fieldsNetworks[] = {
    {recordkitlib::c_fnNetworksID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnNetworksDatabaseName, ovixFieldTypeString, 32, kNotNull},
    {recordkitlib::c_fnNetworksOwner, ovixFieldTypeString, 32, kNotNull},
    {recordkitlib::c_fnNetworksName, ovixFieldTypeString, 160, kNotNull},
    {L"NetworkType", ovixFieldTypeInteger, 0, kNotNull},
    {L"IndexType", ovixFieldTypeInteger, 0, kNull},
    {L"Normalized", ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsNetworks0[] = {{recordkitlib::c_fnNetworksName, true},
                                                    {recordkitlib::c_fnNetworksOwner, true},
                                                    {recordkitlib::c_fnNetworksDatabaseName, true}};
constexpr IndexDef s_indicesNetworks[] = {
    {L"NetworksByName", true, true, 3, s_indexFieldsNetworks0},
};

constexpr FieldDef s_fieldsNetClasses[] = {
    {recordkitlib::c_fnNetClassesClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnNetClassesNetworkID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnNetClassesEnabledField, ovixFieldTypeString, 64, kNull},
    {recordkitlib::c_fnNetClassesAncillaryRole, ovixFieldTypeInteger, 0, kNull},
    {recordkitlib::c_fnNetClassesAncillaryField, ovixFieldTypeString, 64, kNull},
};

constexpr FieldDef s_fieldsNetWeights[] = {
    {L"OID", ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnNetWeightsNetworkID, ovixFieldTypeInteger, 0, kNotNull},
    {L"Name", ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnNetWeightsWeightID, ovixFieldTypeInteger, 0, kNotNull},
    {L"WeightType", ovixFieldTypeInteger, 0, kNotNull},
    {L"BitGateSize", ovixFieldTypeInteger, 0, kNotNull},
    {L"ElementTypes", ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsNetWeights0[] = {{recordkitlib::c_fnNetWeightsNetworkID, true},
                                                      {recordkitlib::c_fnNetWeightsWeightID, true}};
constexpr IndexDef s_indicesNetWeights[] = {
    {L"NetWeightsByID", true, true, 2, s_indexFieldsNetWeights0},
};

constexpr FieldDef s_fieldsNetWeightAsocs[] = {
    {recordkitlib::c_fnNetWeightAsocsNetworkID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnNetWeightAsocsWeightID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnNetWeightAsocsTableName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnNetWeightAsocsFieldName, ovixFieldTypeString, 64, kNotNull},
};

constexpr FieldDef s_fieldsNetDatasets[] = {
    {L"ID", ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnNetDatasetsDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnNetDatasetsOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnNetDatasetsName, ovixFieldTypeString, 160, kNotNull},
    {L"DatasetID", ovixFieldTypeInteger, 0, kNotNull},
    {L"Properties", ovixFieldTypeBlob, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsNetDatasets0[] = {
    {recordkitlib::c_fnNetDatasetsName, true},
    {recordkitlib::c_fnNetDatasetsOwner, true},
    {recordkitlib::c_fnNetDatasetsDatabaseName, true}};
constexpr IndexDef s_indicesNetDatasets[] = {
    {L"ByName", true, true, 3, s_indexFieldsNetDatasets0},
};

constexpr FieldDef s_fieldsTopologies[] = {
    {recordkitlib::c_fnTopologiesID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnTopologiesDatabaseName, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnTopologiesOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnTopologiesName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnTopologiesDatasetID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnTopologiesProperties, ovixFieldTypeBlob, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsTopologies0[] = {{recordkitlib::c_fnTopologiesID, true}};
constexpr IndexFieldDef s_indexFieldsTopologies1[] = {{recordkitlib::c_fnTopologiesName, true}};
constexpr IndexFieldDef s_indexFieldsTopologies2[] = {
    {recordkitlib::c_fnTopologiesDatasetID, true}};
constexpr IndexDef s_indicesTopologies[] = {
    {L"TopologyByID", true, false, 1, s_indexFieldsTopologies0},
    {L"TopologyByName", true, false, 1, s_indexFieldsTopologies1},
    {L"TopologyByDatasetID", false, false, 1, s_indexFieldsTopologies2},
};

constexpr FieldDef s_fieldsTopologyClasses[] = {
    {recordkitlib::c_fnTopoClassesClassID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnTopoClassesTopologyID, ovixFieldTypeInteger, 0, kNotNull},
    {L"Weight", ovixFieldTypeDouble, 0, kNotNull},
    {L"XYRank", ovixFieldTypeInteger, 0, kNotNull},
    {L"ZRank", ovixFieldTypeInteger, 0, kNotNull},
    {L"EventsOnAnalyze", ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsTopologyClasses0[] = {
    {recordkitlib::c_fnTopoClassesClassID, true}};
constexpr IndexFieldDef s_indexFieldsTopologyClasses1[] = {
    {recordkitlib::c_fnTopoClassesTopologyID, true}};
constexpr IndexDef s_indicesTopologyClasses[] = {
    {L"TopologyClassByClassID", true, false, 1, s_indexFieldsTopologyClasses0},
    {L"TopologyClassByTopologyID", false, false, 1, s_indexFieldsTopologyClasses1},
};

constexpr FieldDef s_fieldsTopologyRules[] = {
    {recordkitlib::c_fnTopoRulesRuleID, ovixFieldTypeInteger, 0, kNotNull},
    {L"OriginClassID", ovixFieldTypeInteger, 0, kNotNull},
    {L"OriginSubtype", ovixFieldTypeInteger, 0, kNotNull},
    {L"AllOriginSubtypes", ovixFieldTypeInteger, 0, kNotNull},
    {L"DestClassID", ovixFieldTypeInteger, 0, kNotNull},
    {L"DestSubtype", ovixFieldTypeInteger, 0, kNotNull},
    {L"AllDestSubtypes", ovixFieldTypeInteger, 0, kNotNull},
    {L"TopologyRuleType", ovixFieldTypeInteger, 0, kNotNull},
    {L"Name", ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnTopoRulesGUID, ovixFieldTypeString, 38, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsTopologyRules0[] = {{recordkitlib::c_fnTopoRulesRuleID, true}};
constexpr IndexFieldDef s_indexFieldsTopologyRules1[] = {{recordkitlib::c_fnTopoRulesGUID, true}};
constexpr IndexDef s_indicesTopologyRules[] = {
    {L"TopologyRuleByRuleID", true, false, 1, s_indexFieldsTopologyRules0},
    {L"TopologyRuleByGUID", true, false, 1, s_indexFieldsTopologyRules1},
};

constexpr FieldDef s_fieldsReplicas[] = {
    {recordkitlib::c_fnReplicasID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnReplicasName, ovixFieldTypeString, 32, kNotNull},
    {recordkitlib::c_fnReplicasOwner, ovixFieldTypeString, 32, kNull},
    {recordkitlib::c_fnReplicasVersion, ovixFieldTypeString, 64, kNotNull},
    {recordkitlib::c_fnReplicasParentID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnReplicasDate, ovixFieldTypeDate, 0, kNotNull},
    {recordkitlib::c_fnReplicasDefQuery, ovixFieldTypeBlob, 0, kNotNull},
    {recordkitlib::c_fnReplicasReplicationGuid, ovixFieldTypeString, 38, kNotNull},
    {recordkitlib::c_fnReplicasConnectionInfo, ovixFieldTypeString, 1800, kNotNull},
    {recordkitlib::c_fnReplicasReplicaRole, ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsReplicas0[] = {{recordkitlib::c_fnReplicasName, true}};
constexpr IndexDef s_indicesReplicas[] = {
    {L"ReplicasByName", true, false, 1, s_indexFieldsReplicas0},
};

constexpr FieldDef s_fieldsReplicasEx[] = {
    {L"ID", ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnReplicasExReplicaID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnReplicasExRProps, ovixFieldTypeBlob, 0, kNotNull},
    {recordkitlib::c_fnReplicasExDProps, ovixFieldTypeBlob, 0, kNotNull},
};

constexpr FieldDef s_fieldsReplicaDatasets[] = {
    {recordkitlib::c_fnReplicaDatasetsID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnReplicaDatasetsReplicaID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnReplicaDatasetsDatasetType, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnReplicaDatasetsDatasetID, ovixFieldTypeInteger, 0, kNotNull},
    {recordkitlib::c_fnReplicaDatasetsParentOwner, ovixFieldTypeString, 32, kNotNull},
    {recordkitlib::c_fnReplicaDatasetsParentDB, ovixFieldTypeString, 32, kNull},
};

constexpr IndexFieldDef s_indexFieldsReplicaDatasets0[] = {
    {recordkitlib::c_fnReplicaDatasetsReplicaID, true}};
constexpr IndexDef s_indicesReplicaDatasets[] = {
    {L"ReplicasById", false, false, 1, s_indexFieldsReplicaDatasets0},
};

constexpr FieldDef s_fieldsReplicaLog[] = {
    {recordkitlib::c_fnReplicaLogID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnReplicaLogReplicaID, ovixFieldTypeInteger, 0, kNotNull},
    {L"Event", ovixFieldTypeInteger, 0, kNotNull},
    {L"ErrorCode", ovixFieldTypeInteger, 0, kNotNull},
    {L"LogDate", ovixFieldTypeDate, 0, kNotNull},
    {L"SourceBeginGen", ovixFieldTypeInteger, 0, kNotNull},
    {L"SourceEndGen", ovixFieldTypeInteger, 0, kNotNull},
    {L"TargetGen", ovixFieldTypeInteger, 0, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsReplicaLog0[] = {{recordkitlib::c_fnReplicaLogID, true}};
constexpr IndexFieldDef s_indexFieldsReplicaLog1[] = {
    {recordkitlib::c_fnReplicaLogReplicaID, true}};
constexpr IndexDef s_indicesReplicaLog[] = {
    {L"ReplicaLogByID", true, false, 1, s_indexFieldsReplicaLog0},
    {L"ReplicaLogByReplicaID", false, false, 1, s_indexFieldsReplicaLog1},
};

constexpr FieldDef s_fieldsTerrains[] = {
    {L"ID", ovixFieldTypeOID, 0, kNotNull},
    {L"Version", ovixFieldTypeInteger, 0, kNotNull},
    {L"DatabaseName", ovixFieldTypeString, 32, kNull},
    {L"Owner", ovixFieldTypeString, 32, kNull},
    {L"Name", ovixFieldTypeString, 160, kNotNull},
    {L"DatasetID", ovixFieldTypeInteger, 0, kNotNull},
    {L"TileSize", ovixFieldTypeDouble, 0, kNotNull},
    {L"CreateTime", ovixFieldTypeInteger, 0, kNotNull},
    {L"UpdateTime", ovixFieldTypeInteger, 0, kNotNull},
    {L"MaxBaseTerrainPoints", ovixFieldTypeInteger, 0, kNotNull},
    {L"TerrainMinX", ovixFieldTypeDouble, 0, kNull},
    {L"TerrainMinY", ovixFieldTypeDouble, 0, kNull},
    {L"TerrainMinZ", ovixFieldTypeDouble, 0, kNull},
    {L"TerrainMaxX", ovixFieldTypeDouble, 0, kNull},
    {L"TerrainMaxY", ovixFieldTypeDouble, 0, kNull},
    {L"TerrainMaxZ", ovixFieldTypeDouble, 0, kNull},
    {L"DataMinX", ovixFieldTypeDouble, 0, kNull},
    {L"DataMinY", ovixFieldTypeDouble, 0, kNull},
    {L"DataMinZ", ovixFieldTypeDouble, 0, kNull},
    {L"DataMaxX", ovixFieldTypeDouble, 0, kNull},
    {L"DataMaxY", ovixFieldTypeDouble, 0, kNull},
    {L"DataMaxZ", ovixFieldTypeDouble, 0, kNull},
    {L"AoiMinX", ovixFieldTypeDouble, 0, kNull},
    {L"AoiMinY", ovixFieldTypeDouble, 0, kNull},
    {L"AoiMaxX", ovixFieldTypeDouble, 0, kNull},
    {L"AoiMaxY", ovixFieldTypeDouble, 0, kNull},
    {L"PropertiesBlob", ovixFieldTypeBlob, 0, kNull},
};

constexpr FieldDef s_fieldsTerrainClasses[] = {
    {L"ClassID", ovixFieldTypeInteger, 0, kNotNull},
    {L"TerrainID", ovixFieldTypeInteger, 0, kNotNull},
    {L"GroupID", ovixFieldTypeInteger, 0, kNotNull},
    {L"Status", ovixFieldTypeInteger, 0, kNotNull},
    {L"HeightField", ovixFieldTypeString, 64, kNull},
    {L"TagValueField", ovixFieldTypeString, 64, kNull},
    {L"TFType", ovixFieldTypeInteger, 0, kNotNull},
    {L"IsBase", ovixFieldTypeInteger, 0, kNotNull},
    {L"Disconnected", ovixFieldTypeInteger, 0, kNotNull},
    {L"ReservedFields", ovixFieldTypeBlob, 0, kNull},
    {L"SourceName", ovixFieldTypeString, 160, kNull},
    {L"ApplyToBaseTerrain", ovixFieldTypeInteger, 0, kNotNull},
    {L"AutoGeneralize", ovixFieldTypeInteger, 0, kNotNull},
    {L"LowerBound", ovixFieldTypeDouble, 0, kNotNull},
    {L"UpperBound", ovixFieldTypeDouble, 0, kNotNull},
    {L"PropertiesBlob", ovixFieldTypeBlob, 0, kNull},
};

constexpr FieldDef s_fieldsTerrainZTolerances[] = {
    {L"TerrainID", ovixFieldTypeInteger, 0, kNotNull},
    {L"Status", ovixFieldTypeInteger, 0, kNotNull},
    {L"ZTolerance", ovixFieldTypeDouble, 0, kNotNull},
    {L"MaxScale", ovixFieldTypeInteger, 0, kNotNull},
    {L"PointCount", ovixFieldTypeInteger, 0, kNotNull},
    {L"PropertiesBlob", ovixFieldTypeBlob, 0, kNull},
};

constexpr FieldDef s_fieldsCatalogItems[] = {
    {recordkitlib::c_fnCatalogItemsObjectID, ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnCatalogItemsUUID, ovixFieldTypeGlobalID, 0, kNotNull},
    {recordkitlib::c_fnCatalogItemsType, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogItemsName, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnCatalogItemsPhysicalName, ovixFieldTypeString, 160, kNull},
    {recordkitlib::c_fnCatalogItemsPath, ovixFieldTypeString, 4096, kNull},
    {recordkitlib::c_fnCatalogItemsDatasetSubtype1, ovixFieldTypeInteger, 0, kNull},
    {recordkitlib::c_fnCatalogItemsDatasetSubtype2, ovixFieldTypeInteger, 0, kNull},
    {recordkitlib::c_fnCatalogItemsDatasetInfo1, ovixFieldTypeString, 255, kNull},
    {recordkitlib::c_fnCatalogItemsDatasetInfo2, ovixFieldTypeString, 255, kNull},
    {L"URL", ovixFieldTypeString, 255, kNull},
    {recordkitlib::c_fnCatalogItemsDefinition, ovixFieldTypeXML, 0, kNull},
    {recordkitlib::c_fnCatalogItemsDocumentation, ovixFieldTypeXML, 0, kNull},
    {recordkitlib::c_fnCatalogItemsItemInfo, ovixFieldTypeXML, 0, kNull},
    {L"Properties", ovixFieldTypeInteger, 0, kNull},
    {L"Defaults", ovixFieldTypeBlob, 0, kNull},
    {L"Shape", ovixFieldTypeGeometry, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsCatalogItems0[] = {{recordkitlib::c_fnCatalogItemsUUID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogItems1[] = {{recordkitlib::c_fnCatalogItemsType, true}};
constexpr IndexFieldDef s_indexFieldsCatalogItems2[] = {
    {recordkitlib::c_fnCatalogItemsPhysicalName, true}};
constexpr IndexDef s_indicesCatalogItems[] = {
    {L"CatItemsByUUID", true, false, 1, s_indexFieldsCatalogItems0},
    {L"CatItemsByType", false, false, 1, s_indexFieldsCatalogItems1},
    {L"CatItemsByPhysicalName", false, true, 1, s_indexFieldsCatalogItems2},
};

constexpr FieldDef s_fieldsCatalogItemTypes[] = {
    {L"ObjectID", ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnCatalogItemTypesUUID, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogItemTypesParentTypeID, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogItemTypesName, ovixFieldTypeString, 160, kNotNull},
};

constexpr IndexFieldDef s_indexFieldsCatalogItemTypes0[] = {
    {recordkitlib::c_fnCatalogItemTypesUUID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogItemTypes1[] = {
    {recordkitlib::c_fnCatalogItemTypesParentTypeID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogItemTypes2[] = {
    {recordkitlib::c_fnCatalogItemTypesName, true}};
constexpr IndexDef s_indicesCatalogItemTypes[] = {
    {L"CatItemTypesByUUID", true, false, 1, s_indexFieldsCatalogItemTypes0},
    {L"CatItemTypesByParentTypeID", false, false, 1, s_indexFieldsCatalogItemTypes1},
    {L"CatItemTypesByName", false, false, 1, s_indexFieldsCatalogItemTypes2},
};

constexpr FieldDef s_fieldsCatalogRelationships[] = {
    {L"ObjectID", ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipsUUID, ovixFieldTypeGlobalID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipsOriginID, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipsDestID, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipsType, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipsAttributes, ovixFieldTypeXML, 0, kNull},
    {L"Properties", ovixFieldTypeInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsCatalogRelationships0[] = {
    {recordkitlib::c_fnCatalogRelationshipsUUID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationships1[] = {
    {recordkitlib::c_fnCatalogRelationshipsOriginID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationships2[] = {
    {recordkitlib::c_fnCatalogRelationshipsDestID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationships3[] = {
    {recordkitlib::c_fnCatalogRelationshipsType, true}};
constexpr IndexDef s_indicesCatalogRelationships[] = {
    {L"CatRelsByUUID", true, false, 1, s_indexFieldsCatalogRelationships0},
    {L"CatRelsByOriginID", false, false, 1, s_indexFieldsCatalogRelationships1},
    {L"CatRelsByDestinationID", false, false, 1, s_indexFieldsCatalogRelationships2},
    {L"CatRelsByType", false, false, 1, s_indexFieldsCatalogRelationships3},
};

constexpr FieldDef s_fieldsCatalogRelationshipTypes[] = {
    {L"ObjectID", ovixFieldTypeOID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipTypesUUID, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipTypesOriginItemTypeID, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipTypesDestItemTypeID, ovixFieldTypeGUID, 0, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipTypesName, ovixFieldTypeString, 160, kNotNull},
    {recordkitlib::c_fnCatalogRelationshipTypesForwardLabel, ovixFieldTypeString, 255, kNull},
    {recordkitlib::c_fnCatalogRelationshipTypesBackwardLabel, ovixFieldTypeString, 255, kNull},
    {L"IsContainment", ovixFieldTypeSmallInteger, 0, kNull},
};

constexpr IndexFieldDef s_indexFieldsCatalogRelationshipTypes0[] = {
    {recordkitlib::c_fnCatalogRelationshipTypesUUID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationshipTypes1[] = {
    {recordkitlib::c_fnCatalogRelationshipTypesOriginItemTypeID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationshipTypes2[] = {
    {recordkitlib::c_fnCatalogRelationshipTypesDestItemTypeID, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationshipTypes3[] = {
    {recordkitlib::c_fnCatalogRelationshipTypesName, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationshipTypes4[] = {
    {recordkitlib::c_fnCatalogRelationshipTypesForwardLabel, true}};
constexpr IndexFieldDef s_indexFieldsCatalogRelationshipTypes5[] = {
    {recordkitlib::c_fnCatalogRelationshipTypesBackwardLabel, true}};
constexpr IndexDef s_indicesCatalogRelationshipTypes[] = {
    {L"CatRelTypesByUUID", true, false, 1, s_indexFieldsCatalogRelationshipTypes0},
    {L"CatRelTypesByOriginItemTypeID", false, false, 1, s_indexFieldsCatalogRelationshipTypes1},
    {L"CatRelTypesByDestItemTypeID", false, false, 1, s_indexFieldsCatalogRelationshipTypes2},
    {L"CatRelTypesByName", false, false, 1, s_indexFieldsCatalogRelationshipTypes3},
    {L"CatRelTypesByForwardLabel", false, true, 1, s_indexFieldsCatalogRelationshipTypes4},
    {L"CatRelTypesByBackwardLabel", false, true, 1, s_indexFieldsCatalogRelationshipTypes5},
};

template <size_t N>
constexpr int32_t Count(const FieldDef (&)[N]) {
  return static_cast<int32_t>(N);
}
template <size_t N>
constexpr int32_t Count(const IndexDef (&)[N]) {
  return static_cast<int32_t>(N);
}

}  // namespace

const TableDef s_tblRelease = {recordkitlib::c_tnRelease, s_fieldsRelease, Count(s_fieldsRelease),
                               nullptr, 0};
const TableDef s_tblReleaseInfo = {recordkitlib::c_tnReleaseInfo, s_fieldsRelease,
                                   Count(s_fieldsRelease), nullptr, 0};
const TableDef s_tblFeatureDatasets = {recordkitlib::c_tnFeatureDatasets, s_fieldsFeatureDatasets,
                                       Count(s_fieldsFeatureDatasets), s_indicesFeatureDatasets,
                                       Count(s_indicesFeatureDatasets)};
const TableDef s_tblObjectClasses = {recordkitlib::c_tnObjectClasses, s_fieldsObjectClasses,
                                     Count(s_fieldsObjectClasses), s_indicesObjectClasses,
                                     Count(s_indicesObjectClasses)};
const TableDef s_tblFeatureClasses = {recordkitlib::c_tnFeatureClasses, s_fieldsFeatureClasses,
                                      Count(s_fieldsFeatureClasses), s_indicesFeatureClasses,
                                      Count(s_indicesFeatureClasses)};
const TableDef s_tblFieldInfo = {recordkitlib::c_tnFieldInfo, s_fieldsFieldInfo,
                                 Count(s_fieldsFieldInfo), s_indicesFieldInfo,
                                 Count(s_indicesFieldInfo)};
const TableDef s_tblRelationshipClasses = {
    recordkitlib::c_tnRelationshipClasses, s_fieldsRelationshipClasses,
    Count(s_fieldsRelationshipClasses), s_indicesRelationshipClasses,
    Count(s_indicesRelationshipClasses)};
const TableDef s_tblUserMetadata = {recordkitlib::c_tnUserMetadata, s_fieldsUserMetadata,
                                    Count(s_fieldsUserMetadata), s_indicesUserMetadata,
                                    Count(s_indicesUserMetadata)};
const TableDef s_tblExtensions = {recordkitlib::c_tnExtensions, s_fieldsExtensions,
                                  Count(s_fieldsExtensions), s_indicesExtensions,
                                  Count(s_indicesExtensions)};
const TableDef s_tblExtensionDatasets = {
    recordkitlib::c_tnExtensionDatasets, s_fieldsExtensionDatasets,
    Count(s_fieldsExtensionDatasets), s_indicesExtensionDatasets,
    Count(s_indicesExtensionDatasets)};
const TableDef s_tblRasterCatalogs = {recordkitlib::c_tnRasterCatalogs, s_fieldsRasterCatalogs,
                                      Count(s_fieldsRasterCatalogs), s_indicesRasterCatalogs,
                                      Count(s_indicesRasterCatalogs)};
const TableDef s_tblToolboxes = {recordkitlib::c_tnToolboxes, s_fieldsToolboxes,
                                 Count(s_fieldsToolboxes), s_indicesToolboxes,
                                 Count(s_indicesToolboxes)};
const TableDef s_tblToolboxes90 = {recordkitlib::c_tnToolboxes, s_fieldsToolboxes90,
                                   Count(s_fieldsToolboxes90), s_indicesToolboxes90,
                                   Count(s_indicesToolboxes90)};
const TableDef s_tblAnnoSymbols = {L"GDB_AnnoSymbols", s_fieldsAnnoSymbols,
                                   Count(s_fieldsAnnoSymbols), nullptr, 0};
const TableDef s_tblDomains = {recordkitlib::c_tnDomains, s_fieldsDomains, Count(s_fieldsDomains),
                               s_indicesDomains, Count(s_indicesDomains)};
const TableDef s_tblCodedValueDomains = {
    recordkitlib::c_tnCodedValueDomains, s_fieldsCodedValueDomains,
    Count(s_fieldsCodedValueDomains), s_indicesCodedValueDomains,
    Count(s_indicesCodedValueDomains)};
const TableDef s_tblRangeDomains = {recordkitlib::c_tnRangeDomains, s_fieldsRangeDomains,
                                    Count(s_fieldsRangeDomains), s_indicesRangeDomains,
                                    Count(s_indicesRangeDomains)};
const TableDef s_tblSubtypes = {recordkitlib::c_tnSubtypes, s_fieldsSubtypes,
                                Count(s_fieldsSubtypes), s_indicesSubtypes,
                                Count(s_indicesSubtypes)};
const TableDef s_tblDefaultValues = {recordkitlib::c_tnDefaultValues, s_fieldsDefaultValues,
                                     Count(s_fieldsDefaultValues), s_indicesDefaultValues,
                                     Count(s_indicesDefaultValues)};
const TableDef s_tblValidationRules = {recordkitlib::c_tnValidationRules, s_fieldsValidationRules,
                                       Count(s_fieldsValidationRules), nullptr, 0};
const TableDef s_tblAttributeRules = {recordkitlib::c_tnAttributeRules, s_fieldsAttributeRules,
                                      Count(s_fieldsAttributeRules), s_indicesAttributeRules,
                                      Count(s_indicesAttributeRules)};
const TableDef s_tblRelationshipRules = {
    recordkitlib::c_tnRelationshipRules, s_fieldsRelationshipRules,
    Count(s_fieldsRelationshipRules), s_indicesRelationshipRules,
    Count(s_indicesRelationshipRules)};
const TableDef s_tblEdgeConnRules = {recordkitlib::c_tnEdgeConnRules, s_fieldsEdgeConnRules,
                                     Count(s_fieldsEdgeConnRules), s_indicesEdgeConnRules,
                                     Count(s_indicesEdgeConnRules)};
const TableDef s_tblJnConnRules = {recordkitlib::c_tnJnConnRules, s_fieldsJnConnRules,
                                   Count(s_fieldsJnConnRules), s_indicesJnConnRules,
                                   Count(s_indicesJnConnRules)};
const TableDef s_tblGeomNetworks = {recordkitlib::c_tnGeomNetworks, s_fieldsGeomNetworks,
                                    Count(s_fieldsGeomNetworks), s_indicesGeomNetworks,
                                    Count(s_indicesGeomNetworks)};
const TableDef s_tblNetworks = {recordkitlib::c_tnNetworks, s_fieldsNetworks,
                                Count(s_fieldsNetworks), s_indicesNetworks,
                                Count(s_indicesNetworks)};
const TableDef s_tblNetClasses = {recordkitlib::c_tnNetClasses, s_fieldsNetClasses,
                                  Count(s_fieldsNetClasses), nullptr, 0};
const TableDef s_tblNetWeights = {recordkitlib::c_tnNetWeights, s_fieldsNetWeights,
                                  Count(s_fieldsNetWeights), s_indicesNetWeights,
                                  Count(s_indicesNetWeights)};
const TableDef s_tblNetWeightAsocs = {recordkitlib::c_tnNetWeightAsocs, s_fieldsNetWeightAsocs,
                                      Count(s_fieldsNetWeightAsocs), nullptr, 0};
const TableDef s_tblNetDatasets = {recordkitlib::c_tnNetDatasets, s_fieldsNetDatasets,
                                   Count(s_fieldsNetDatasets), s_indicesNetDatasets,
                                   Count(s_indicesNetDatasets)};
const TableDef s_tblTopologies = {recordkitlib::c_tnTopologies, s_fieldsTopologies,
                                  Count(s_fieldsTopologies), s_indicesTopologies,
                                  Count(s_indicesTopologies)};
const TableDef s_tblTopologyClasses = {recordkitlib::c_tnTopoClasses, s_fieldsTopologyClasses,
                                       Count(s_fieldsTopologyClasses), s_indicesTopologyClasses,
                                       Count(s_indicesTopologyClasses)};
const TableDef s_tblTopologyRules = {recordkitlib::c_tnTopoRules, s_fieldsTopologyRules,
                                     Count(s_fieldsTopologyRules), s_indicesTopologyRules,
                                     Count(s_indicesTopologyRules)};
const TableDef s_tblReplicas = {recordkitlib::c_tnReplicas, s_fieldsReplicas,
                                Count(s_fieldsReplicas), s_indicesReplicas,
                                Count(s_indicesReplicas)};
const TableDef s_tblReplicasEx = {recordkitlib::c_tnReplicasEx, s_fieldsReplicasEx,
                                  Count(s_fieldsReplicasEx), nullptr, 0};
const TableDef s_tblReplicaDatasets = {recordkitlib::c_tnReplicaDatasets, s_fieldsReplicaDatasets,
                                       Count(s_fieldsReplicaDatasets), s_indicesReplicaDatasets,
                                       Count(s_indicesReplicaDatasets)};
const TableDef s_tblReplicaLog = {recordkitlib::c_tnReplicaLog, s_fieldsReplicaLog,
                                  Count(s_fieldsReplicaLog), s_indicesReplicaLog,
                                  Count(s_indicesReplicaLog)};
const TableDef s_tblTerrains = {L"GDB_Terrains", s_fieldsTerrains, Count(s_fieldsTerrains), nullptr,
                                0};
const TableDef s_tblTerrainClasses = {L"GDB_TerrainClasses", s_fieldsTerrainClasses,
                                      Count(s_fieldsTerrainClasses), nullptr, 0};
const TableDef s_tblTerrainZTolerances = {L"GDB_TerrainZTolerances", s_fieldsTerrainZTolerances,
                                          Count(s_fieldsTerrainZTolerances), nullptr, 0};
const TableDef s_tblCatalogItems = {recordkitlib::c_tnCatalogItems, s_fieldsCatalogItems,
                                    Count(s_fieldsCatalogItems), s_indicesCatalogItems,
                                    Count(s_indicesCatalogItems)};
const TableDef s_tblCatalogItemTypes = {
    recordkitlib::c_tnCatalogItemTypes, s_fieldsCatalogItemTypes, Count(s_fieldsCatalogItemTypes),
    s_indicesCatalogItemTypes, Count(s_indicesCatalogItemTypes)};
const TableDef s_tblCatalogRelationships = {
    recordkitlib::c_tnCatalogRelationships, s_fieldsCatalogRelationships,
    Count(s_fieldsCatalogRelationships), s_indicesCatalogRelationships,
    Count(s_indicesCatalogRelationships)};
const TableDef s_tblCatalogRelationshipTypes = {
    recordkitlib::c_tnCatalogRelationshipTypes, s_fieldsCatalogRelationshipTypes,
    Count(s_fieldsCatalogRelationshipTypes), s_indicesCatalogRelationshipTypes,
    Count(s_indicesCatalogRelationshipTypes)};

}  // namespace geostore
