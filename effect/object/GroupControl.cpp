/*
 * Turns the items of a group into the matrices and rotation that its members are drawn with.
 * controlVideo evaluates the items for the context's frame, combines them with the enclosing
 * group's results and stores them in the object; the getters only hand those stored values out and
 * ignore their context. An outer group therefore has to run before an inner one, and both before
 * the getters are used.
 */
#include "effect/object/GroupControl.h"

#include "effect/OperationTable.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"controlVideo", true}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::GroupControl", kRows, &MoveEffect::operationTable};

// Degrees to radians in single precision, as the angles always were converted.
constexpr float kDegree = 0.017453292f;

}  // namespace

GroupControl::GroupControl() : MoveEffect(L"グループ制御", EffectKind::Control, EffectMedia::Video, L"オブジェクト制御")
{
    declareOperations(kOperations);
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &rotationZ;
}

GroupControl::~GroupControl() = default;

Platform::Math::Matrix GroupControl::localMatrix(float x, float y, float z, float rotationX, float rotationY,
                                                 float rotationZ, float scale)
{
    namespace Math = Platform::Math;
    Math::Matrix m = Math::multiply(Math::rotationZ(rotationZ * kDegree), Math::rotationY(rotationY * kDegree));
    m = Math::multiply(m, Math::rotationX(rotationX * kDegree));
    m = Math::multiply(m, Math::scaling(scale, scale, scale));
    // The move comes last, so that neither the rotation nor the scale touches it: with zoom 50 and
    // X 100 a point at x = 10 lands at 10 * 0.5 + 100 = 105.
    return Math::multiply(m, Math::translation(x, y, z));
}

void GroupControl::controlVideo(Render::RenderVideoTargetObject& context)
{
    namespace Math = Platform::Math;
    const double valueX = x.getValue(context);
    const double valueY = y.getValue(context);
    const double valueZ = z.getValue(context);
    const double angleX = rotationX.getValue(context);
    const double angleY = rotationY.getValue(context);
    const double angleZ = rotationZ.getValue(context);
    const double percent = zoom.getValue(context);
    const Math::Matrix local = localMatrix(float(valueX), float(valueY), float(valueZ), float(angleX), float(angleY),
                                           float(angleZ), float(percent * 0.01));
    const Math::Quaternion turn =
        Render::RenderVideoTargetObject::rotationToQuaternion(float(angleX), float(angleY), float(angleZ));
    // The comparisons are exact on purpose of the flag: a zoom of 99.999 or a Z of 0.01 already
    // makes the group non-planar.
    const bool ownPlanar = percent == 100.0 && valueZ == 0.0 && angleZ == 0.0 && angleY == 0.0 && angleX == 0.0;

    // The section names the enclosing group in the context it runs this control with.
    const GroupControl* outer = nullptr;
    // A group that finds itself here would take its own results of an earlier run as its parent's.
    // If the first effect is no GroupControl, outer stays null and this group counts as outermost.
    if (context.view.group && context.view.group.get() != context.object.get() &&
        !context.view.group->effects.list.empty()) {
        outer = dynamic_cast<const GroupControl*>(context.view.group->effects.list.front().get());
    }
    if (outer != nullptr) {
        // The local transform is applied first and the enclosing one after it, for the matrix and
        // the quaternion alike. The view is taken over unchanged, so nested groups share the view
        // of the outermost one.
        groupMatrix = Math::multiply(local, outer->groupMatrix);
        viewMatrix = outer->viewMatrix;
        rotation = Math::multiply(turn, outer->rotation);
        planar = outer->planar && ownPlanar;
        return;
    }
    groupMatrix = local;
    rotation = turn;
    planar = ownPlanar;
    const std::array<float, 2> size = context.getTargetSize(context.view);
    // Only the outermost group builds a view, centred on its own X and Y.
    Render::RenderVideoTargetObjectView centre;
    centre.position[0] = float(valueX);
    centre.position[1] = float(valueY);
    viewMatrix = Render::RenderVideoTargetObject::getScreenMatrix(centre, size[0], size[1]);
}

Platform::Math::Matrix GroupControl::getWorldMatrix(const Render::RenderVideoTargetObject&)
{
    return groupMatrix;
}

Platform::Math::Matrix GroupControl::getViewMatrix(const Render::RenderVideoTargetObject&)
{
    return viewMatrix;
}

Platform::Math::Quaternion GroupControl::getRotation(const Render::RenderVideoTargetObject&)
{
    return rotation;
}

EffectItemLayerRange& GroupControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> GroupControl::create()
{
    return std::make_shared<GroupControl>();
}

}  // namespace Effect
