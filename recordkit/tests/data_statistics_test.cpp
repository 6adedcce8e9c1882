// Data statistics over a field of a cursor: unique values in the order first met, sample rates and
// continuation, the statistics of the values as numbers, the escape key, and the value enumerator.
#include <ids/recordkitlib.h>
#include <interfaces/geodatabase/data_statistics.h>
#include <platform/messages.h>
#include <recordkitlib/base_statistics.h>
#include <test_support/process_class.h>
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>

#include "fields/field.h"
#include "fields/field_set.h"
#include "filter_test_support.h"
#include "statistics/data_statistics.h"
#include "statistics/enum_variant.h"

namespace recordkit {

namespace {

using test_support::ColumnType;
using test_support::SqlRow;
using test_support::SqlValue;

constexpr SqlValue kNull = std::monostate{};

// Makes statistics objects through the data-access core's creation function.
class BaseStatisticsFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }  // lives in the fixture
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    return recordkitlib::CreateBaseStatistics(outer, riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// The texts an enumerator hands out, each checked to be a text.
std::vector<std::wstring> Texts(IEnumVARIANT* values) {
  std::vector<std::wstring> texts;
  VARIANT value;
  ULONG fetched = 0;
  while (values->Next(1, &value, &fetched) == S_OK && fetched == 1) {
    EXPECT_EQ(value.vt, VT_BSTR);
    if (value.vt == VT_BSTR) texts.emplace_back(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
  }
  return texts;
}

void EmptyQueue() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

class DataStatisticsTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    statisticsClass_ =
        std::make_unique<test_support::ProcessClass>(CLSID_BaseStatistics, &factory_);
    workspace_ = test_support::SqliteWorkspace::Create();
    table_ = workspace_->CreateTable(L"Readings", L"OBJECTID",
                                     {{L"N", ColumnType::Integer}, {L"T", ColumnType::Text}});
    for (const SqlRow& row :
         {SqlRow{int64_t{1}, std::wstring(L"1")}, SqlRow{int64_t{2}, std::wstring(L"2")},
          SqlRow{int64_t{2}, kNull}, SqlRow{kNull, std::wstring(L"3")},
          SqlRow{int64_t{1}, std::wstring(L"abc")}}) {
      ASSERT_GT(table_->AddRow(row), 0);
    }
    EmptyQueue();
  }
  void TearDown() override {
    EmptyQueue();
    statisticsClass_.reset();
    FilterTest::TearDown();
  }

  ComPtr<ICursor> Rows(const wchar_t* where = L"") {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    EXPECT_EQ(filter->put_WhereClause(BString(where)), S_OK);
    ComPtr<ICursor> cursor;
    EXPECT_EQ(static_cast<ITable*>(table_.get())->Search(filter.get(), VARIANT_FALSE, cursor.put()),
              S_OK);
    return cursor;
  }
  ComPtr<IDataStatistics> NewStatistics(const wchar_t* field, ICursor* cursor) {
    ComPtr<IDataStatistics> statistics;
    EXPECT_EQ(framework::HandOutNew(new DataStatistics(nullptr), statistics.put()), S_OK);
    EXPECT_EQ(statistics->put_Field(BString(field)), S_OK);
    EXPECT_EQ(statistics->putref_Cursor(cursor), S_OK);
    return statistics;
  }
  static VARIANT_BOOL Continues(IDataStatistics* statistics) {
    VARIANT_BOOL more = 7;
    EXPECT_EQ(statistics->get_Continue(&more), S_OK);
    return more;
  }

  BaseStatisticsFactory factory_;
  std::unique_ptr<test_support::ProcessClass> statisticsClass_;
  ComPtr<test_support::SqliteWorkspace> workspace_;
  ComPtr<test_support::SqliteTable> table_;
};

TEST_F(DataStatisticsTest, NewObjectAnswersItsInitialState) {
  ComPtr<IDataStatistics> statistics;
  ASSERT_EQ(framework::HandOutNew(new DataStatistics(nullptr), statistics.put()), S_OK);
  LONG value = 0;
  EXPECT_EQ(statistics->get_SampleRate(&value), S_OK);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(statistics->get_UniqueValueCount(&value), S_OK);
  EXPECT_EQ(value, 0);
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(statistics->get_SimpleStats(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(statistics->get_Cancelled(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(Continues(statistics.get()), VARIANT_FALSE);
  // No row read equals a sample rate of 0.
  ASSERT_EQ(statistics->put_SampleRate(0), S_OK);
  EXPECT_EQ(Continues(statistics.get()), VARIANT_TRUE);

  ComPtr<IEnumVARIANT> values;
  EXPECT_EQ(statistics->get_UniqueValues(nullptr), E_FAIL);
  EXPECT_EQ(statistics->get_UniqueValues(values.put()), E_FAIL);  // no field, no cursor
  EXPECT_EQ(statistics->put_Field(BString(L"N")), S_OK);
  EXPECT_EQ(statistics->get_UniqueValues(values.put()), E_FAIL);  // no cursor
  EXPECT_EQ(statistics->putref_Cursor(Rows().get()), S_OK);
  EXPECT_EQ(statistics->put_Field(BString(L"Missing")), S_OK);
  EXPECT_EQ(statistics->get_UniqueValues(values.put()), E_INVALIDARG);
  ComPtr<IStatisticsResults> results;
  EXPECT_EQ(statistics->get_Statistics(results.put()), E_INVALIDARG);
  EXPECT_EQ(statistics->get_Statistics(nullptr), E_FAIL);
}

TEST_F(DataStatisticsTest, UniqueValuesComeAsTextsInTheOrderFirstMet) {
  ComPtr<IDataStatistics> statistics = NewStatistics(L"N", Rows().get());
  ComPtr<IEnumVARIANT> values;
  ASSERT_EQ(statistics->get_UniqueValues(values.put()), S_OK);
  EXPECT_EQ(Texts(values.get()), (std::vector<std::wstring>{L"1", L"2"}));
  LONG count = 0;
  EXPECT_EQ(statistics->get_UniqueValueCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Continues(statistics.get()), VARIANT_FALSE);

  // Texts differing only in case are two values.
  ASSERT_GT(table_->AddRow({kNull, std::wstring(L"ABC")}), 0);
  ComPtr<IDataStatistics> texts = NewStatistics(L"T", Rows().get());
  ASSERT_EQ(texts->get_UniqueValues(values.put()), S_OK);
  EXPECT_EQ(Texts(values.get()), (std::vector<std::wstring>{L"1", L"2", L"3", L"abc", L"ABC"}));
}

TEST_F(DataStatisticsTest, SampleRateLimitsEachCallAndLaterCallsGoOn) {
  ComPtr<IDataStatistics> statistics = NewStatistics(L"N", Rows().get());
  ASSERT_EQ(statistics->put_SampleRate(2), S_OK);
  struct Call {
    std::vector<std::wstring> values;
    VARIANT_BOOL more;
  };
  for (const Call& call :
       {Call{{L"1", L"2"}, VARIANT_TRUE}, Call{{}, VARIANT_TRUE}, Call{{}, VARIANT_FALSE}}) {
    ComPtr<IEnumVARIANT> values;
    ASSERT_EQ(statistics->get_UniqueValues(values.put()), S_OK);
    EXPECT_EQ(Texts(values.get()), call.values);
    EXPECT_EQ(Continues(statistics.get()), call.more);
  }

  // The same cursor set again forgets the values met: the rows still to come give them again.
  ComPtr<ICursor> cursor = Rows();
  statistics = NewStatistics(L"N", cursor.get());
  ASSERT_EQ(statistics->put_SampleRate(3), S_OK);
  ComPtr<IEnumVARIANT> values;
  ASSERT_EQ(statistics->get_UniqueValues(values.put()), S_OK);
  EXPECT_EQ(Texts(values.get()), (std::vector<std::wstring>{L"1", L"2"}));
  ASSERT_EQ(statistics->putref_Cursor(cursor.get()), S_OK);
  ASSERT_EQ(statistics->get_UniqueValues(values.put()), S_OK);
  EXPECT_EQ(Texts(values.get()), (std::vector<std::wstring>{L"1"}));
}

TEST_F(DataStatisticsTest, StatisticsTakeTheValuesAsNumbers) {
  ComPtr<IDataStatistics> statistics = NewStatistics(L"T", Rows(L"OBJECTID < 5").get());
  ComPtr<IStatisticsResults> results;
  ASSERT_EQ(statistics->get_Statistics(results.put()), S_OK);
  LONG count = 0;
  double sum = 0, mean = 0, minimum = 0, maximum = 0;
  EXPECT_EQ(results->get_Count(&count), S_OK);
  EXPECT_EQ(results->get_Sum(&sum), S_OK);
  EXPECT_EQ(results->get_Mean(&mean), S_OK);
  EXPECT_EQ(results->get_Minimum(&minimum), S_OK);
  EXPECT_EQ(results->get_Maximum(&maximum), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sum, 6.0);
  EXPECT_EQ(mean, 2.0);
  EXPECT_EQ(minimum, 1.0);
  EXPECT_EQ(maximum, 3.0);

  // A text without a number fails the run with the conversion's code.
  ComPtr<IDataStatistics> texts = NewStatistics(L"T", Rows(L"OBJECTID = 5").get());
  HRESULT hr = texts->get_Statistics(results.put());
  EXPECT_TRUE(FAILED(hr));
  EXPECT_FALSE(results);
}

// Every new cursor starts a new accumulation: results never mix the rows of two cursors.
TEST_F(DataStatisticsTest, ANewCursorStartsTheStatisticsAfresh) {
  ComPtr<IDataStatistics> statistics = NewStatistics(L"N", Rows().get());
  ComPtr<IStatisticsResults> results;
  ASSERT_EQ(statistics->get_Statistics(results.put()), S_OK);
  LONG count = 0;
  EXPECT_EQ(results->get_Count(&count), S_OK);
  EXPECT_EQ(count, 4);
  ASSERT_EQ(statistics->putref_Cursor(Rows(L"N = 2").get()), S_OK);
  ASSERT_EQ(statistics->get_Statistics(results.put()), S_OK);
  double mean = 0;
  EXPECT_EQ(results->get_Count(&count), S_OK);
  EXPECT_EQ(results->get_Mean(&mean), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(mean, 2.0);
}

TEST_F(DataStatisticsTest, EscapeKeyEndsTheRunAfterTheRowCounted) {
  ComPtr<IDataStatistics> statistics = NewStatistics(L"N", Rows().get());
  // Another key waiting first keeps the run going and stays in the queue.
  ASSERT_TRUE(PostThreadMessageToSelfW(WM_KEYDOWN, 'A', 0));
  ComPtr<IEnumVARIANT> values;
  ASSERT_EQ(statistics->get_UniqueValues(values.put()), S_OK);
  EXPECT_EQ(Texts(values.get()).size(), 2u);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(message.wParam, WPARAM{'A'});

  for (bool unique : {true, false}) {
    SCOPED_TRACE(unique);
    ASSERT_EQ(statistics->putref_Cursor(Rows().get()), S_OK);
    ASSERT_TRUE(PostThreadMessageToSelfW(WM_KEYDOWN, VK_ESCAPE, 0));
    if (unique) {
      EXPECT_EQ(statistics->get_UniqueValues(values.put()), S_FALSE);
      EXPECT_FALSE(values);
    } else {
      ComPtr<IStatisticsResults> results;
      EXPECT_EQ(statistics->get_Statistics(results.put()), S_FALSE);
      EXPECT_FALSE(results);
    }
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    EXPECT_EQ(statistics->get_Cancelled(&cancelled), S_OK);
    EXPECT_EQ(cancelled, VARIANT_TRUE);
    EXPECT_EQ(Continues(statistics.get()), VARIANT_TRUE);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  }
  // The values met by the cancelled run are not handed out by a later call on that cursor.
  ASSERT_EQ(statistics->putref_Cursor(Rows().get()), S_OK);
  ASSERT_TRUE(PostThreadMessageToSelfW(WM_KEYDOWN, VK_ESCAPE, 0));
  ASSERT_EQ(statistics->get_UniqueValues(values.put()), S_FALSE);
  ASSERT_EQ(statistics->get_UniqueValues(values.put()), S_OK);
  EXPECT_EQ(Texts(values.get()), (std::vector<std::wstring>{L"2"}));
}

TEST_F(DataStatisticsTest, EnumeratorStepsClonesAndRefusesMisuse) {
  std::vector<VARIANT> source(3);
  for (size_t i = 0; i < source.size(); ++i) {
    VariantInit(&source[i]);
    source[i].vt = VT_I4;
    source[i].lVal = static_cast<LONG>(i + 10);
  }
  ComPtr<IEnumVARIANT> values;
  ASSERT_EQ(EnumVariant::Create(source, values.put()), S_OK);
  VARIANT out[5];
  ULONG fetched = 9;
  EXPECT_EQ(values->Next(0, out, &fetched), E_INVALIDARG);
  EXPECT_EQ(values->Next(1, nullptr, &fetched), E_POINTER);
  ASSERT_EQ(values->Next(2, out, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(out[1].lVal, 11);
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(values->Clone(clone.put()), S_OK);
  EXPECT_EQ(values->Clone(nullptr), E_FAIL);
  ASSERT_EQ(values->Next(5, out, &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(out[0].lVal, 12);
  EXPECT_EQ(values->Next(5, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(values->Skip(1), S_FALSE);

  // The clone starts at the first value; Skip stops at the end.
  ASSERT_EQ(clone->Next(5, out, &fetched), S_OK);
  EXPECT_EQ(fetched, 3u);
  EXPECT_EQ(out[0].lVal, 10);
  ASSERT_EQ(clone->Reset(), S_OK);
  EXPECT_EQ(clone->Skip(7), S_OK);
  EXPECT_EQ(clone->Next(1, out, nullptr), S_FALSE);
  ComPtr<IEnumVariantSimple> simple = QueryAs<IEnumVariantSimple>(clone.get());
  ASSERT_EQ(simple->Reset(), S_OK);
  VARIANT one;
  ASSERT_EQ(simple->Next(&one), S_OK);
  EXPECT_EQ(one.lVal, 10);
  EXPECT_EQ(simple->Next(nullptr), E_POINTER);
}

}  // namespace

}  // namespace recordkit
