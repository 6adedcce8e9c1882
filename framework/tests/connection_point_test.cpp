// Connection points: advise, unadvise, enumeration, firing, deferred removal and lifetimes.
#include <gtest/gtest.h>

#include <platform/testing.h>
#include <platform/windows.h>

#include <framework/connection_point_container.h>
#include "test_sink.h"

namespace framework {

namespace {

// A container with one connection point for the test event interface, firing as owners do.
class Source : public ConnectionPointContainer, public IFrameworkTestEventSource {
 public:
  explicit Source(bool withPoint) : ConnectionPointContainer(nullptr) {
    if (withPoint) AddConnectionPoint(IID_IFrameworkTestEvents);
  }
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IFrameworkTestEventSource)
      return AnswerInterface(static_cast<IFrameworkTestEventSource*>(this), object);
    return ConnectionPointContainer::InternalQueryInterface(riid, object);
  }
  HRESULT Fire(LONG value) override {
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindConnectionPoint(IID_IFrameworkTestEvents, point.put());
    if (FAILED(hr)) return hr;
    ComPtr<IEnumConnections> connections;
    if (point->EnumConnections(connections.put()) != S_OK) return S_OK;
    CONNECTDATA data{};
    while (connections->Next(1, &data, nullptr) == S_OK) {
      ComPtr<IUnknown> sink = ComPtr<IUnknown>::Adopt(data.pUnk);
      static_cast<IFrameworkTestEvents*>(sink.get())->OnEvent(value);
    }
    return S_OK;
  }
};

struct Fixture {
  Fixture() {
    auto* source = new Source(true);
    container = ComPtr<IConnectionPointContainer>::Adopt(source);
    events = QueryAs<IFrameworkTestEventSource>(container.get());
    EXPECT_EQ(container->FindConnectionPoint(IID_IFrameworkTestEvents, point.put()), S_OK);
  }
  ComPtr<IConnectionPointContainer> container;
  ComPtr<IFrameworkTestEventSource> events;
  ComPtr<IConnectionPoint> point;
};

TEST(ConnectionPointTest, CookiesCountUpAndAreNeverReused) {
  Fixture f;
  TestSink a, b, c;
  DWORD first = 0, second = 0, third = 0;
  EXPECT_EQ(f.point->Advise(&a, &first), S_OK);
  EXPECT_EQ(f.point->Advise(&b, &second), S_OK);
  EXPECT_EQ(first, 100u);
  EXPECT_EQ(second, 101u);
  EXPECT_EQ(f.point->Unadvise(101), S_OK);
  EXPECT_EQ(b.count, 0u);
  EXPECT_EQ(f.point->Advise(&c, &third), S_OK);
  EXPECT_EQ(third, 102u);
  EXPECT_EQ(f.point->Unadvise(100), S_OK);
  EXPECT_EQ(f.point->Unadvise(102), S_OK);
}

TEST(ConnectionPointTest, RefusesBadCookiesAndSinksWithoutTheEventInterface) {
  Fixture f;
  EXPECT_EQ(f.point->Unadvise(0), E_INVALIDARG);
  EXPECT_EQ(f.point->Unadvise(100), CONNECT_E_NOCONNECTION);
  TestSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(f.point->Advise(&sink, &cookie), S_OK);
  EXPECT_EQ(f.point->Unadvise(cookie + 7), CONNECT_E_NOCONNECTION);

  DWORD refused = 55;
  EXPECT_EQ(f.point->Advise(f.events.get(), &refused),
            CONNECT_E_CANNOTCONNECT);  // no event interface
  EXPECT_EQ(refused, 0u);
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(f.point->EnumConnections(connections.put()), S_OK);
  CONNECTDATA data[3] = {};
  ULONG fetched = 0;
  EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  data[0].pUnk->Release();
  connections = nullptr;
  EXPECT_EQ(f.point->Unadvise(cookie), S_OK);
  EXPECT_EQ(sink.count, 0u);
}

TEST(ConnectionPointTest, FiresToEverySinkInAdviseOrder) {
  Fixture f;
  std::vector<LONG> order;
  TestSink a, b;
  DWORD ca = 0, cb = 0;
  f.point->Advise(&a, &ca);
  f.point->Advise(&b, &cb);
  EXPECT_EQ(f.events->Fire(7), S_OK);
  EXPECT_EQ(a.received, std::vector<LONG>{7});
  EXPECT_EQ(b.received, std::vector<LONG>{7});
  EXPECT_EQ(a.count, 1u);  // only the connection's own reference remains
  f.point->Unadvise(ca);
  f.point->Unadvise(cb);
}

TEST(ConnectionPointTest, SinkThatUnadvisesItselfDuringAWalkIsRemovedWhenTheWalkEnds) {
  Fixture f;
  TestSink a, b;
  DWORD ca = 0, cb = 0;
  f.point->Advise(&a, &ca);
  f.point->Advise(&b, &cb);

  ComPtr<IEnumConnections> walk;
  ASSERT_EQ(f.point->EnumConnections(walk.put()), S_OK);
  a.unadviseFrom = f.point.get();
  a.cookie = ca;
  CONNECTDATA data{};
  ASSERT_EQ(walk->Next(1, &data, nullptr), S_OK);
  static_cast<IFrameworkTestEvents*>(data.pUnk)->OnEvent(1);  // unadvises itself
  data.pUnk->Release();
  a.unadviseFrom = nullptr;
  EXPECT_EQ(a.count, 1u);  // kept while the walk is open

  // A second walk opened meanwhile no longer sees the pending sink.
  ComPtr<IEnumConnections> other;
  ASSERT_EQ(f.point->EnumConnections(other.put()), S_OK);
  CONNECTDATA seen[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(other->Next(2, seen, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(seen[0].dwCookie, cb);
  seen[0].pUnk->Release();
  EXPECT_EQ(other->Reset(), S_OK);
  EXPECT_EQ(other->Skip(1), S_FALSE);  // the one live connection is the last record
  other = nullptr;
  EXPECT_EQ(a.count, 1u);
  walk = nullptr;
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(f.point->Unadvise(ca), CONNECT_E_NOCONNECTION);

  f.events->Fire(2);
  EXPECT_EQ(a.received, std::vector<LONG>{1});
  EXPECT_EQ(b.received, std::vector<LONG>{2});
  f.point->Unadvise(cb);
}

TEST(ConnectionPointTest, EnumeratorCloneSkipAndArguments) {
  Fixture f;
  TestSink sinks[3];
  DWORD cookies[3] = {};
  for (int i = 0; i < 3; ++i) f.point->Advise(&sinks[i], &cookies[i]);
  ComPtr<IEnumConnections> walk;
  ASSERT_EQ(f.point->EnumConnections(walk.put()), S_OK);
  CONNECTDATA data[2] = {};
  EXPECT_EQ(walk->Next(2, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(walk->Next(2, data, nullptr), E_POINTER);
  EXPECT_EQ(walk->Next(0, data, nullptr), S_OK);
  EXPECT_EQ(walk->Skip(0), S_OK);
  EXPECT_EQ(walk->Skip(1), S_OK);

  ComPtr<IEnumConnections> clone;
  ASSERT_EQ(walk->Clone(clone.put()), S_OK);
  ULONG fetched = 0;
  ASSERT_EQ(clone->Next(2, data, &fetched), S_OK);
  EXPECT_EQ(data[0].dwCookie, cookies[1]);
  EXPECT_EQ(data[1].dwCookie, cookies[2]);
  data[0].pUnk->Release();
  data[1].pUnk->Release();
  ASSERT_EQ(walk->Next(1, data, nullptr), S_OK);  // the original moved independently
  EXPECT_EQ(data[0].dwCookie, cookies[1]);
  data[0].pUnk->Release();
  EXPECT_EQ(walk->Skip(5), S_FALSE);
  EXPECT_EQ(walk->Next(1, data, nullptr), S_FALSE);
  walk = nullptr;
  clone = nullptr;
  for (DWORD cookie : cookies) f.point->Unadvise(cookie);
}

TEST(ConnectionPointTest, EmptyPointsAndContainers) {
  Fixture f;
  IEnumConnections* connections = reinterpret_cast<IEnumConnections*>(1);
  EXPECT_EQ(f.point->EnumConnections(&connections), OLE_E_NOCONNECTION);
  EXPECT_EQ(connections, nullptr);
  IConnectionPoint* missing = reinterpret_cast<IConnectionPoint*>(1);
  EXPECT_EQ(f.container->FindConnectionPoint(IID_IStream, &missing), E_NOINTERFACE);
  EXPECT_EQ(missing, nullptr);

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(f.container->EnumConnectionPoints(points.put()), S_OK);
  IConnectionPoint* found[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(found[0], f.point.get());
  found[0]->Release();

  ComPtr<IConnectionPointContainer> bare =
      ComPtr<IConnectionPointContainer>::Adopt(new Source(false));
  IEnumConnectionPoints* none = reinterpret_cast<IEnumConnectionPoints*>(1);
  EXPECT_EQ(bare->EnumConnectionPoints(&none), OLE_E_NOCONNECTION);
  EXPECT_EQ(none, nullptr);

  IID iid = GUID_NULL;
  EXPECT_EQ(f.point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_IFrameworkTestEvents);
  ComPtr<IConnectionPointContainer> owner;
  EXPECT_EQ(f.point->GetConnectionPointContainer(owner.put()), S_OK);
  EXPECT_EQ(QueryAs<IUnknown>(owner.get()).get(), QueryAs<IUnknown>(f.container.get()).get());
}

TEST(ConnectionPointTest, PointThatOutlivesItsContainerNoLongerReachesIt) {
  TestSink sink;
  ComPtr<IConnectionPoint> point;
  {
    Fixture f;
    DWORD cookie = 0;
    ASSERT_EQ(f.point->Advise(&sink, &cookie), S_OK);
    point = f.point;
  }
  IConnectionPointContainer* container = reinterpret_cast<IConnectionPointContainer*>(1);
  EXPECT_TRUE(FAILED(point->GetConnectionPointContainer(&container)));
  EXPECT_EQ(container, nullptr);
  EXPECT_EQ(sink.count, 1u);
  point = nullptr;  // releases the sinks it still holds
  EXPECT_EQ(sink.count, 0u);
}

TEST(ConnectionPointTest, AdviseThatCannotGrowHandsOutNoCookie) {
  Fixture f;
  TestSink sinks[9];
  DWORD cookie = 0;
  int advised = 0;
  // Fill the reserved room so that the next Advise must grow the array.
  for (; advised < 8; ++advised) {
    ASSERT_EQ(f.point->Advise(&sinks[advised], &cookie), S_OK);
  }
  PlatformFailHeapAllocationsAfter(0);
  DWORD refused = 9;
  HRESULT hr = f.point->Advise(&sinks[8], &refused);
  PlatformFailHeapAllocationsAfter(-1);
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(sinks[8].count, 0u);
  ASSERT_EQ(f.point->Advise(&sinks[8], &cookie), S_OK);
  EXPECT_EQ(cookie, 108u);  // the refused call used no cookie
  for (DWORD c = 100; c <= 108; ++c) EXPECT_EQ(f.point->Unadvise(c), S_OK);
}

}  // namespace

}  // namespace framework
