// A connection point of one outgoing event interface for the test doubles: sinks advise and
// unadvise by cookie and are called in the order they advised. The point lives inside its owner
// and counts references on it.
#pragma once
#include <platform/com_ptr.h>
#include <platform/connpt.h>

#include <utility>
#include <vector>

namespace test_support {

class EventPoint final : public IConnectionPoint {
 public:
  EventPoint(REFIID iid, IConnectionPointContainer* owner) : iid_(iid), owner_(owner) {}

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  const IID& Iid() const { return iid_; }
  // What the owner's FindConnectionPoint answers when this is its one point: this point, with a
  // reference on the owner, for its event interface; CONNECT_E_NOCONNECTION for any other.
  HRESULT FindFor(REFIID riid, IConnectionPoint** point);
  size_t SinkCount() const { return sinks_.size(); }

  // Calls `call` with each sink's event interface I; the first failure is answered after every
  // sink has been called.
  template <class I, class F>
  HRESULT Fire(F call) {
    std::vector<ComPtr<IUnknown>> sinks;
    for (auto& entry : sinks_) sinks.push_back(entry.second);
    HRESULT result = S_OK;
    for (auto& sink : sinks) {
      ComPtr<I> events;
      if (FAILED(sink->QueryInterface(IidOf<I>(), events.put_void())) || !events) continue;
      HRESULT hr = call(events.get());
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
  }

 private:
  IID iid_;
  IConnectionPointContainer* owner_;
  std::vector<std::pair<DWORD, ComPtr<IUnknown>>> sinks_;
  DWORD nextCookie_ = 1;
};

}  // namespace test_support
