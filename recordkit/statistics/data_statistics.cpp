#include "statistics/data_statistics.h"

#include <ids/recordkitlib.h>
#include <interfaces/geodatabase/rows.h>
#include <platform/guarded.h>
#include <platform/messages.h>
#include <zyqcore/create_instance.h>

#include <vector>

#include "fields/schema_support.h"
#include "filters/filter_support.h"
#include "statistics/enum_variant.h"

namespace recordkit {

using filters::Query;

namespace {

constexpr DWORD kAnyServer = 23;

// True, and the key's message taken from the queue, when the first key pressed that waits in the
// calling thread's queue is the escape key.
bool EscapePressed() {
  MSG message{};
  if (!PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) return false;
  if (message.wParam != VK_ESCAPE) return false;
  PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
  return true;
}

// Clears the values of a list on every way out.
struct VariantList {
  std::vector<VARIANT> values;
  ~VariantList() {
    for (VARIANT& value : values) VariantClear(&value);
  }
};

}  // namespace

DataStatistics::DataStatistics(IUnknown* outer) : framework::Unknown(outer) {
  // Without the statistics object both runs answer E_FAIL; the failure is on the debug output.
  ComPtr<IUnknown> made;
  if (SUCCEEDED(ZyqCreateInstance(CLSID_BaseStatistics, nullptr, kAnyServer, IID_IUnknown,
                                  made.put_void()))) {
    statistics_ = Query<IStatisticsResults>(made.get());
  }
}

HRESULT DataStatistics::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDataStatistics)
    return AnswerInterface(static_cast<IDataStatistics*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT DataStatistics::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_DataStatistics;
  return S_OK;
}

HRESULT DataStatistics::put_Field(BSTR field) {
  return Guarded([&] {
    field_ = schema::TextOf(field);
    return S_OK;
  });
}

HRESULT DataStatistics::get_Field(BSTR* field) {
  if (!field) return E_POINTER;
  return schema::CopyText(field_, field);
}

// A new cursor starts everything afresh: the values met, the rows read, the cancel and the
// accumulated statistics, so that results never mix rows of two cursors.
HRESULT DataStatistics::putref_Cursor(ICursor* cursor) {
  if (cursor_.get() != cursor) cursor_ = ComPtr<ICursor>(cursor);
  rowsRead_ = 0;
  seen_.clear();
  cancelled_ = VARIANT_FALSE;
  if (ComPtr<IGenerateStatistics> generate = Query<IGenerateStatistics>(statistics_.get()))
    generate->Reset();
  return S_OK;
}

HRESULT DataStatistics::put_SampleRate(LONG rate) {
  sampleRate_ = rate;
  return S_OK;
}

HRESULT DataStatistics::get_SampleRate(LONG* rate) {
  if (!rate) return E_POINTER;
  *rate = sampleRate_;
  return S_OK;
}

HRESULT DataStatistics::put_SimpleStats(VARIANT_BOOL simple) {
  simpleStats_ = simple;
  return S_OK;
}

HRESULT DataStatistics::get_SimpleStats(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  *simple = simpleStats_;
  return S_OK;
}

HRESULT DataStatistics::get_UniqueValueCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = uniqueValueCount_;
  return S_OK;
}

HRESULT DataStatistics::get_Continue(VARIANT_BOOL* more) {
  if (!more) return E_POINTER;
  *more = (rowsRead_ == sampleRate_ || cancelled_ == VARIANT_TRUE) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT DataStatistics::get_Cancelled(VARIANT_BOOL* cancelled) {
  if (!cancelled) return E_POINTER;
  *cancelled = cancelled_;
  return S_OK;
}

HRESULT DataStatistics::Prepare(LONG* fieldIndex, IGenerateStatistics** generate) {
  if (field_.IsEmpty() || !cursor_ || !statistics_) return E_FAIL;
  ComPtr<IGenerateStatistics> generator = Query<IGenerateStatistics>(statistics_.get());
  if (!generator) return E_FAIL;
  *fieldIndex = -1;
  cursor_->FindField(BString(field_), fieldIndex);
  if (*fieldIndex < 0) return E_INVALIDARG;
  *generate = generator.get();
  (*generate)->AddRef();
  return S_OK;
}

bool DataStatistics::StopAfterRow(bool* escaped) {
  if (EscapePressed()) {
    cancelled_ = VARIANT_TRUE;
    *escaped = true;
    return true;
  }
  return sampleRate_ > 0 && rowsRead_ >= sampleRate_;
}

HRESULT DataStatistics::get_UniqueValues(IEnumVARIANT** values) {
  if (!values) return E_FAIL;
  *values = nullptr;
  LONG index = -1;
  ComPtr<IGenerateStatistics> generate;
  HRESULT hr = Prepare(&index, generate.put());
  if (FAILED(hr)) return hr;
  return Guarded([&] {
    rowsRead_ = 0;
    uniqueValueCount_ = 0;
    VariantList list;
    bool escaped = false;
    ComPtr<IRow> row;
    while (cursor_->NextRow(row.put()) == S_OK && row) {
      VARIANT value;
      VariantInit(&value);
      row->get_Value(index, &value);
      if (value.vt != VT_NULL) {
        if (value.vt != VT_BSTR) {
          VARIANT text;
          VariantInit(&text);
          HRESULT converted = VariantChangeType(&text, &value, 0, VT_BSTR);
          VariantClear(&value);
          // A value without a text form is skipped and not counted.
          if (FAILED(converted)) continue;
          value = text;
        }
        std::wstring text(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal));
        if (seen_.insert(text).second) {
          list.values.push_back(value);
        } else {
          VariantClear(&value);
        }
      }
      ++rowsRead_;
      if (StopAfterRow(&escaped)) break;
    }
    // The texts met stay in the seen values, so a cancelled run's values are not handed out later.
    if (escaped) return S_FALSE;
    hr = EnumVariant::Create(list.values, values);
    if (SUCCEEDED(hr)) uniqueValueCount_ = static_cast<LONG>(list.values.size());
    return hr;
  });
}

HRESULT DataStatistics::get_Statistics(IStatisticsResults** results) {
  if (!results) return E_FAIL;
  *results = nullptr;
  LONG index = -1;
  ComPtr<IGenerateStatistics> generate;
  HRESULT hr = Prepare(&index, generate.put());
  if (FAILED(hr)) return hr;
  rowsRead_ = 0;
  bool escaped = false;
  ComPtr<IRow> row;
  while (cursor_->NextRow(row.put()) == S_OK && row) {
    VARIANT value, number;
    VariantInit(&value);
    VariantInit(&number);
    row->get_Value(index, &value);
    if (value.vt != VT_NULL) {
      hr = value.vt == VT_R8 ? VariantCopy(&number, &value)
                             : VariantChangeType(&number, &value, 0, VT_R8);
      VariantClear(&value);
      if (FAILED(hr)) return hr;
      generate->AddValue(number.dblVal);
      ++rowsRead_;
    }
    VariantClear(&value);
    if (StopAfterRow(&escaped)) break;
  }
  if (escaped) return S_FALSE;
  generate->Complete();
  return statistics_.CopyTo(results);
}

}  // namespace recordkit
