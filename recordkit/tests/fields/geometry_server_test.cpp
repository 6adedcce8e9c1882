// GeometryServer: the geometry service answered under recordkit's class identifier.
#include <ids/geodatabase/grid_size.h>
#include <interfaces/framework/class_id.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/shape.h>

#include "schema_fixture.h"

namespace recordkit {

namespace {

class GeometryServerTest : public SchemaTest {};

TEST_F(GeometryServerTest, AnswersTheServiceAsItsOwn) {
  ComPtr<IUnknown> server = New<IUnknown>(CLSID_GeometryServer);
  ComPtr<IGeometryServer2> service = QueryAs<IGeometryServer2>(server.get());
  ASSERT_TRUE(service);
  // Every interface leads back to the one object.
  EXPECT_EQ(QueryAs<IUnknown>(service.get()).get(), server.get());
  EXPECT_TRUE(QueryAs<IClassID>(server.get()));

  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  point->PutCoords(1, 2);
  LONG bytes = 0;
  ASSERT_EQ(service->GetShapeSize(QueryAs<IGeometry>(point.get()).get(), &bytes), S_OK);
  std::vector<BYTE> buffer(static_cast<size_t>(bytes));
  ASSERT_EQ(service->GeometryToShape(QueryAs<IGeometry>(point.get()).get(), &bytes, buffer.data()),
            S_OK);
  ComPtr<IGeometry> back;
  ASSERT_EQ(service->ShapeToGeometry(&bytes, buffer.data(), back.put()), S_OK);
  double x = 0, y = 0;
  QueryAs<IPoint>(back.get())->QueryCoords(&x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

}  // namespace

}  // namespace recordkit
