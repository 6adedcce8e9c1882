// The part every selection cursor shares: the selection it walks, the selection's target table and
// whether that table is a feature class; the fields come from the target, and the feature face of
// the cursor maps onto its row operations.
#pragma once
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/selections.h>
#include <platform/com_ptr.h>

namespace recordkit {

class SelectCursor : public ICursor, public IFeatureCursor {
 public:
  HRESULT FindField(BSTR name, LONG* index) override;
  HRESULT get_Fields(IFields** fields) override;
  HRESULT Flush() override { return S_FALSE; }

  HRESULT NextFeature(IFeature** feature) override;
  HRESULT UpdateFeature(IFeature* feature) override { return UpdateRow(feature); }
  HRESULT DeleteFeature() override { return DeleteRow(); }
  HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* oid) override;

 protected:
  virtual ~SelectCursor() = default;
  // Holds the selection and its target; a failure of get_Target is answered.
  HRESULT InitializeBase(ISelectionSet* set);
  // The cursor's answer to QueryInterface for its two faces; false for other identifiers.
  bool AnswerCursor(REFIID riid, void** object);

  ComPtr<ISelectionSet> set_;
  ComPtr<ITable> target_;
  bool isFeatureClass_ = false;
};

}  // namespace recordkit
