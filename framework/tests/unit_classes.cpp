// The white-box tests' component table and its classes.
#include "unit_classes.h"

#include <framework/component_table.h>

namespace framework {

UnitEvents g_unitEvents;

UnitPlain::UnitPlain(IUnknown* outer) : Unknown(outer) { ++g_unitEvents.constructed; }

UnitPlain::~UnitPlain() {
  if (g_unitEvents.finalReleased <= g_unitEvents.destroyed)
    g_unitEvents.finalReleaseBeforeDestructor = false;
  ++g_unitEvents.destroyed;
}

HRESULT UnitPlain::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFrameworkTestValue)
    return AnswerInterface(static_cast<IFrameworkTestValue*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

void UnitPlain::FinalRelease() { ++g_unitEvents.finalReleased; }

HRESULT UnitPlain::get_Value(LONG* value) {
  if (!value) return E_POINTER;
  *value = value_;
  return S_OK;
}

HRESULT UnitPlain::put_Value(LONG value) {
  value_ = value;
  return S_OK;
}

}  // namespace framework

using namespace framework;

ComponentRecord g_components[] = {
    // A category record that carries a class identifier a client might ask for.
    CategoryRecord(&CATID_FrameworkUnitCategory, L"OVIX Framework Unit Category"),
    ClassRecord<UnitNamed>(&CLSID_FrameworkUnitPlain, L"Plain")
        .Categories(&CATID_FrameworkUnitCategory),
    SingletonRecord<UnitPlain>(&CLSID_FrameworkUnitSingleton, L"Singleton")
        .Threading(ThreadingBoth),
    {},
};
