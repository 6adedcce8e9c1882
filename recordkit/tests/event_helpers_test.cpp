// The event-forwarding helpers between a listener and an event source with a connection point.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include <platform/bstring.h>
#include <platform/com_ptr.h>

#include <framework/connection_point_container.h>

#include "events/event_helpers.h"

namespace recordkit {

namespace {

// An object class that fires its events at every sink advised on IObjectClassEvents.
class EventSource final : public framework::ConnectionPointContainer,
                          public IObjectClassSchemaEvents {
 public:
  EventSource() : framework::ConnectionPointContainer(nullptr) {
    if (FAILED(AddConnectionPoint(IID_IObjectClassEvents))) throw std::bad_alloc();
  }
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    // A second face of the same object, for identity checks.
    if (riid == IID_IObjectClassSchemaEvents)
      return AnswerInterface(static_cast<IObjectClassSchemaEvents*>(this), object);
    return framework::ConnectionPointContainer::InternalQueryInterface(riid, object);
  }
  HRESULT OnAddField(BSTR) override { return S_OK; }
  HRESULT OnDeleteField(BSTR) override { return S_OK; }
  HRESULT OnBehaviorChanged() override { return S_OK; }

  // Fires OnChange at every sink; answers the last sink's result (S_FALSE when nobody listens).
  HRESULT FireChange(IObject* object) {
    ComPtr<IConnectionPoint> point;
    if (FAILED(FindConnectionPoint(IID_IObjectClassEvents, point.put()))) return E_FAIL;
    ComPtr<IEnumConnections> connections;
    if (point->EnumConnections(connections.put()) != S_OK) return S_FALSE;
    HRESULT result = S_FALSE;
    CONNECTDATA data{};
    while (connections->Next(1, &data, nullptr) == S_OK) {
      ComPtr<IUnknown> sink = ComPtr<IUnknown>::Adopt(data.pUnk);
      result = static_cast<IObjectClassEvents*>(sink.get())->OnChange(object);
    }
    return result;
  }
};

// A listener that records the objects it was told of and answers a chosen result.
class Listener final : public IObjectClassEvents {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IObjectClassEvents) return E_NOINTERFACE;
    *object = static_cast<IObjectClassEvents*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++count; }
  ULONG Release() override { return --count; }  // lives on the test's stack
  HRESULT OnCreate(IObject* object) override { return Record(L'C', object); }
  HRESULT OnDelete(IObject* object) override { return Record(L'D', object); }
  HRESULT OnChange(IObject* object) override { return Record(L'X', object); }

  HRESULT Record(wchar_t kind, IObject* object) {
    calls.push_back({kind, object});
    return answer;
  }
  struct Call {
    wchar_t kind;
    IObject* object;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  HRESULT answer = S_FALSE;
  ULONG count = 1;
};

template <class Helper>
ComPtr<IConnectionHelper> NewHelper() {
  ComPtr<IConnectionHelper> helper;
  framework::HandOutNew(new Helper(nullptr), helper.put());
  return helper;
}

ComPtr<EventSource> NewSource() {
  auto* source = new EventSource();
  ComPtr<EventSource> held(source);
  source->InternalRelease();
  return held;
}

IUnknown* Face(EventSource* source) { return static_cast<IConnectionPointContainer*>(source); }

TEST(EventHelpersTest, AnEventReachesTheListenerOnceUntilUnadvise) {
  ComPtr<EventSource> source = NewSource();
  ComPtr<IConnectionHelper> helper = NewHelper<ObjectClassEventsHelper>();
  Listener listener;
  ASSERT_EQ(helper->Advise(&listener, &IID_IObjectClassEvents, Face(source.get())), S_OK);
  EXPECT_EQ(listener.count, 1u);  // the helper holds no reference on the listener

  IObject* row = reinterpret_cast<IObject*>(0x1234);
  EXPECT_EQ(source->FireChange(row), S_FALSE);  // the listener's answer comes back
  EXPECT_EQ(listener.calls, (std::vector<Listener::Call>{{L'X', row}}));
  ComPtr<IUnknown> sink;
  ASSERT_EQ(helper->get_Sink(sink.put()), S_OK);
  EXPECT_EQ(sink.get(), static_cast<IUnknown*>(&listener));
  sink = nullptr;

  Listener other;
  EXPECT_EQ(helper->Advise(&other, &IID_IObjectClassEvents, Face(source.get())), E_UNEXPECTED);
  // Another object is not the source; the source through another of its interfaces is.
  ComPtr<EventSource> stranger = NewSource();
  EXPECT_EQ(helper->Unadvise(Face(stranger.get())), E_POINTER);
  EXPECT_EQ(source->FireChange(row), S_FALSE);
  EXPECT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(helper->Unadvise(static_cast<IObjectClassSchemaEvents*>(source.get())), S_OK);

  listener.calls.clear();
  EXPECT_EQ(source->FireChange(row), S_FALSE);
  EXPECT_TRUE(listener.calls.empty());
  ASSERT_EQ(helper->get_Sink(sink.put()), S_OK);
  EXPECT_EQ(sink.get(), nullptr);
  EXPECT_EQ(helper->Unadvise(Face(source.get())), E_UNEXPECTED);
  // Connected again, to the same source.
  EXPECT_EQ(helper->Advise(&other, &IID_IObjectClassEvents, Face(source.get())), S_OK);
  EXPECT_EQ(helper->Unadvise(Face(source.get())), S_OK);
  EXPECT_EQ(listener.count, 1u);
  EXPECT_EQ(other.count, 1u);
}

TEST(EventHelpersTest, AdviseRefusals) {
  ComPtr<EventSource> source = NewSource();
  ComPtr<IConnectionHelper> helper = NewHelper<ObjectClassEventsHelper>();
  Listener listener;
  Listener notASource;
  EXPECT_EQ(helper->Advise(nullptr, &IID_IObjectClassEvents, Face(source.get())), E_POINTER);
  EXPECT_EQ(helper->Advise(&listener, &IID_IObjectClassEvents, nullptr), E_POINTER);
  EXPECT_EQ(helper->Advise(&listener, nullptr, Face(source.get())), E_POINTER);
  EXPECT_EQ(helper->Advise(&listener, &IID_IObjectClassEvents, &notASource), E_UNEXPECTED);
  // The container's own refusal of an interface it has no point for comes back unchanged.
  ComPtr<IConnectionPoint> none;
  HRESULT noPoint = source->FindConnectionPoint(IID_IWorkspaceEvents, none.put());
  ASSERT_TRUE(FAILED(noPoint));
  EXPECT_EQ(helper->Advise(&listener, &IID_IWorkspaceEvents, Face(source.get())), noPoint);
  EXPECT_EQ(helper->Unadvise(nullptr), E_POINTER);
  EXPECT_EQ(helper->Unadvise(Face(source.get())), E_UNEXPECTED);

  // A source with a point for an interface the listener lacks: refused, and the helper keeps the
  // identifier it asked for, answering it with its own event interface.
  ComPtr<IConnectionHelper> schema = NewHelper<ObjectClassSchemaEventsHelper>();
  ComPtr<EventSource> schemaSource = NewSource();
  ASSERT_EQ(schemaSource->AddConnectionPoint(IID_IObjectClassSchemaEvents), S_OK);
  EXPECT_EQ(schema->Advise(&listener, &IID_IObjectClassSchemaEvents, Face(schemaSource.get())),
            E_NOINTERFACE);
  ComPtr<IObjectClassSchemaEvents> own;
  EXPECT_EQ(schema->QueryInterface(IID_IObjectClassSchemaEvents, own.put_void()), S_OK);
  EXPECT_EQ(listener.count, 1u);
}

TEST(EventHelpersTest, TheConnectionPointKeepsAConnectedHelperAlive) {
  ComPtr<EventSource> source = NewSource();
  ComPtr<IConnectionHelper> helper = NewHelper<ObjectClassEventsHelper>();
  Listener listener;
  ASSERT_EQ(helper->Advise(&listener, &IID_IObjectClassEvents, Face(source.get())), S_OK);
  IConnectionHelper* kept = helper.get();
  helper = nullptr;
  EXPECT_EQ(source->FireChange(nullptr), S_FALSE);
  EXPECT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(kept->Unadvise(Face(source.get())), S_OK);  // the listener's last word
}

// Calls an event method of a new, unconnected helper.
template <class Helper, class Call>
HRESULT CallUnconnected(Call call) {
  auto* helper = new Helper(nullptr);
  HRESULT hr = call(*helper);
  helper->InternalRelease();
  return hr;
}

TEST(EventHelpersTest, EveryHelperAnswersFailureWithoutAListener) {
  BString name(L"F");
  EXPECT_EQ(CallUnconnected<ObjectClassEventsHelper>([](auto& h) { return h.OnCreate(nullptr); }),
            E_FAIL);
  EXPECT_EQ(
      CallUnconnected<ObjectClassSchemaEventsHelper>([&](auto& h) { return h.OnAddField(name); }),
      E_FAIL);
  EXPECT_EQ(CallUnconnected<WorkspaceEditEventsHelper>(
                [](auto& h) { return h.OnStartEditing(VARIANT_TRUE); }),
            E_FAIL);
  EXPECT_EQ(CallUnconnected<WorkspaceEventsHelper>(
                [&](auto& h) { return h.OnRenameDataset(nullptr, name, name); }),
            E_FAIL);
  EXPECT_EQ(
      CallUnconnected<WorkspaceEvents2Helper>([](auto& h) { return h.OnModifyDataset(nullptr); }),
      E_FAIL);
}

// A source whose connection point refuses every sink.
constexpr HRESULT kAdviseLimit = MakeHResult(0x80040201u);

class RefusingSource final : public IConnectionPointContainer, public IConnectionPoint {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IConnectionPointContainer) {
      *object = static_cast<IConnectionPointContainer*>(this);
    } else if (riid == IID_IConnectionPoint) {
      *object = static_cast<IConnectionPoint*>(this);
    } else {
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID, IConnectionPoint** point) override {
    *point = this;
    return S_OK;
  }
  HRESULT GetConnectionInterface(IID*) override { return E_NOTIMPL; }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
  HRESULT Advise(IUnknown*, DWORD* cookie) override {
    *cookie = 0;
    return kAdviseLimit;
  }
  HRESULT Unadvise(DWORD) override { return E_UNEXPECTED; }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
};

TEST(EventHelpersTest, AFailedConnectionIsReportedAndLeavesTheHelperUnconnected) {
  RefusingSource refusing;
  ComPtr<IConnectionHelper> helper = NewHelper<ObjectClassEventsHelper>();
  Listener listener;
  EXPECT_EQ(helper->Advise(&listener, &IID_IObjectClassEvents,
                           static_cast<IConnectionPointContainer*>(&refusing)),
            kAdviseLimit);
  ComPtr<IUnknown> sink;
  ASSERT_EQ(helper->get_Sink(sink.put()), S_OK);
  EXPECT_EQ(sink.get(), nullptr);
  // Still free to connect elsewhere.
  ComPtr<EventSource> source = NewSource();
  EXPECT_EQ(helper->Advise(&listener, &IID_IObjectClassEvents, Face(source.get())), S_OK);
  EXPECT_EQ(helper->Unadvise(Face(source.get())), S_OK);
}

}  // namespace

}  // namespace recordkit
