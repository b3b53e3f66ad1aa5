/*
 * Checks the matrices of objects, groups and cameras, and the context's billboards, sample ranges,
 * section times, filter chains and object lookup. The formula tests build a list of case lines and
 * a list of computed numbers; expectReference sends the lines to a Python script and compares the
 * answers by index, so both lists must grow in step. Group and camera tests first run controlVideo
 * on a context, which leaves results in the control for its getters to return. The other tests use
 * positions worked out by hand or small scenes whose fakes write a log.
 */
#include "render/RenderVideoTargetObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "../media/ShaderTestSupport.h"
#include "VideoSectionFakes.h"
#include "core/LogCapture.h"
#include "effect/object/CameraControl.h"
#include "effect/object/GroupControl.h"
#include "media/RenderBuffer.h"

namespace render_context_test {

namespace {

using namespace SectionTest;
// Other files of a unity batch may have their own.
using SectionTest::FakeCamera;
using SectionTest::SceneBuilder;
using Platform::Math::Matrix;
using Platform::Math::Quaternion;
using Platform::Math::Vector4;
using Render::RenderVideoTargetObject;
using Render::RenderVideoTargetObjectView;

// Runs the Python reference over the cases, one answer line a case.
std::vector<std::vector<double>> reference(const std::vector<std::string>& cases)
{
    // Per process: the tests of this file run side by side under ctest.
    const std::string input = testing::TempDir() + "transform_cases_" + std::to_string(::getpid()) + ".txt";
    {
        // The inner block closes the stream before the command starts, so the script reads the
        // complete file and not a part still held in the buffer.
        std::ofstream file(input);
        for (const auto& line : cases) {
            file << line << "\n";
        }
    }
    // Without the variable the script is looked up from the current directory, so the test must
    // then be started at the top of the source tree.
    const char* source = std::getenv("QV_SOURCE_DIR");
    const std::string command =
        std::string("/usr/bin/python3 ") + (source ? source : ".") + "/tests/render/transform_reference.py < " + input;
    std::vector<std::vector<double>> answers;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // ADD_FAILURE records the error and goes on, since the fatal macros cannot be used in a
        // function that returns a value. The empty answer list then stops expectReference at its
        // size check.
        ADD_FAILURE() << "cannot run " << command;
        return answers;
    }
    char line[4096];
    // Each read takes at most 4095 characters, so an answer line must stay shorter than that; a
    // longer one would be split into two answers and shift all that follow.
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        answers.emplace_back();
        for (double value; words >> value;) {
            answers.back().push_back(value);
        }
    }
    // pclose waits for the script and returns its exit status, so a script that fails after
    // printing some answers is still noticed.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return answers;
}

// Flattens the matrix row by row into 16 numbers. The reference must print its matrices in this
// order, because the comparison goes element by element.
std::vector<double> numbers(const Matrix& m)
{
    std::vector<double> out;
    for (const auto& row : m.m) {
        out.insert(out.end(), std::begin(row), std::end(row));
    }
    return out;
}

std::vector<double> numbers(const Vector4& v)
{
    return {v.x, v.y, v.z, v.w};
}

std::vector<double> numbers(const Quaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}

std::string text(const char* kind, const std::vector<double>& values)
{
    std::ostringstream out;
    // Nine significant digits are enough to restore any float exactly, so the reference starts
    // from the same inputs as the code under test.
    out.precision(9);
    out << kind;
    for (double v : values) {
        out << " " << v;
    }
    return out.str();
}

// Our numbers against the reference's for each case, within relative of the case's largest
// element: single precision loses digits relative to it where terms cancel.
void expectReference(const std::vector<std::string>& cases, const std::vector<std::vector<double>>& ours,
                     double relative)
{
    const auto answers = reference(cases);
    // Sizes are asserted before anything is indexed. A missing or extra answer line ends the
    // comparison here instead of reading past the end or pairing cases with the wrong answers.
    ASSERT_EQ(answers.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(answers[i].size(), ours[i].size()) << cases[i];
        // Starting at 1 keeps the tolerance from shrinking for small results. With relative 2e-6,
        // a case whose largest element is 2000 allows 0.004 + 0.00001, and one with elements below
        // 1 allows 0.000012.
        double largest = 1.0;
        for (double v : answers[i]) {
            largest = std::max(largest, std::fabs(v));
        }
        for (std::size_t k = 0; k < ours[i].size(); ++k) {
            EXPECT_NEAR(ours[i][k], answers[i][k], relative * largest + 1e-5) << cases[i] << " [" << k << "]";
        }
    }
}

// Takes twelve numbers in the order position, rotation, scale, centre, three each. The "local"
// case line sends the same vector unchanged, so this order is also the one the script has to read.
RenderVideoTargetObjectView viewOf(const std::vector<float>& v)
{
    RenderVideoTargetObjectView view;
    for (int i = 0; i < 3; ++i) {
        view.position[i] = v[i];
        view.rotation[i] = v[3 + i];
        view.scale[i] = v[6 + i];
        view.centre[i] = v[9 + i];
    }
    return view;
}

TEST(RenderContextTest, TransformsMatchTheReferenceFormulas)
{
    // Each row is position, rotation in degrees, scale and centre. The first row is the neutral
    // view; the others mix negative positions, uneven scales and turns beyond 90 degrees.
    const std::vector<std::vector<float>> views = {
        {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0},
        {10, -20, 5, 10, 20, 30, 1.5f, 1, 2, 3, 4, 5},
        {-300, 200, -800, -70, 35, 120, 0.25f, 3, 1, -16, 8, 0},
        {0, 0, 400, 170, -80, -150, 1, 1, 1, 0, 0, 0},
    };
    const std::vector<std::vector<float>> sizes = {{1920, 1080}, {640, 480}, {320, 180}};
    std::vector<std::string> cases;
    std::vector<std::vector<double>> ours;
    for (const auto& v : views) {
        const RenderVideoTargetObjectView view = viewOf(v);
        cases.push_back(text("quaternion", {v[3], v[4], v[5]}));
        ours.push_back(numbers(RenderVideoTargetObject::rotationToQuaternion(v[3], v[4], v[5])));
        std::vector<double> head(v.begin(), v.end());
        cases.push_back(text("local", head));
        const Matrix local = RenderVideoTargetObject::getLocalMatrix(view);
        ours.push_back(numbers(local));
        for (const auto& size : sizes) {
            cases.push_back(text("screen", {v[0], v[1], size[0], size[1]}));
            const Matrix screen = RenderVideoTargetObject::getScreenMatrix(view, size[0], size[1]);
            ours.push_back(numbers(screen));
            // The origin shows the translation and perspective alone; the second point also brings
            // in rotation, scale and its own depth.
            for (const Vector4& point : {Vector4{0, 0, 0, 1}, Vector4{16, -9, 3, 1}}) {
                std::vector<double> place = head;
                place.insert(place.end(), {size[0], size[1], point.x, point.y, point.z, point.w});
                cases.push_back(text("place", place));
                // The local matrix stands on the left, so a point passes through the object's own
                // transform first and through the screen projection after it.
                ours.push_back(numbers(Platform::Math::transform(point, Platform::Math::multiply(local, screen))));
            }
            const Matrix both = Platform::Math::multiply(local, screen);
            // The script gets our own product as its input, so this case measures the inversion
            // alone and not the errors of the matrices multiplied before.
            cases.push_back(text("inverse", numbers(both)));
            ours.push_back(numbers(Platform::Math::inverse(both)));
        }
        const Matrix rotation = Platform::Math::rotationQuaternion(
            RenderVideoTargetObject::rotationToQuaternion(v[3], v[4], v[5]));
        cases.push_back(text("fromrotation", numbers(rotation)));
        Quaternion q = Platform::Math::quaternionRotationMatrix(rotation);
        // q and -q describe the same rotation. Choosing the one with w not negative gives a single
        // form; otherwise a correct result could differ from the reference in the sign of all its
        // components.
        if (q.w < 0) {
            q = {-q.x, -q.y, -q.z, -q.w};
        }
        ours.push_back(numbers(q));
    }
    // Rows are eye, direction and up vector. The second direction is not of unit length, so the
    // normalising inside lookToLH is covered as well.
    const std::vector<std::vector<float>> looks = {
        {0, 0, -1024, 0, 0, 1, 0, 1, 0}, {100, -50, 300, -0.3f, 0.2f, 1, 0, 1, 0}, {5, 6, 7, 1, 0, 0, 0, 1, 0}};
    for (const auto& l : looks) {
        cases.push_back(text("lookto", std::vector<double>(l.begin(), l.end())));
        ours.push_back(numbers(Platform::Math::lookToLH({l[0], l[1], l[2], 1}, {l[3], l[4], l[5], 0},
                                                        {l[6], l[7], l[8], 0})));
    }
    // Shadow-map views of lights around a camera whose eye is at (0, 0, −1024).
    SlotLog log;
    SceneBuilder build(log);
    RenderVideoTargetObject context;
    context.scene = build.scene.get();
    context.view.camera = build.control<FakeCamera>(0, L"カメラ制御", 0);
    const std::vector<std::vector<float>> lights = {{300, -800, -200, 2000, 4000}, {-50, -10, 900, 512, 100}};
    for (const auto& l : lights) {
        Render::LightView light;
        light.offset = {l[0], l[1], l[2], 0};
        light.extent = l[3];
        light.depth = l[4];
        // The eye is written into the line by hand and must equal the one the fake camera reports,
        // since the context takes it from that camera.
        cases.push_back(text("lightview", {0, 0, -1024, l[0], l[1], l[2], l[3], l[4]}));
        ours.push_back(numbers(context.getCameraViewMatrix(context.view, light)));
    }
    expectReference(cases, ours, 2e-6);
}

// A group control's values: x, y, z, rotations x, y, z, zoom.
using GroupValues = std::array<float, 7>;

std::shared_ptr<Edit::Object> groupObject(const GroupValues& v)
{
    auto control = std::make_shared<Effect::GroupControl>();
    // The pointers follow the order of GroupValues. The loop pairs them by index, so a change of
    // order in one place must be made in the other too.
    Effect::EffectItemNumber* items[] = {&control->x,         &control->y,         &control->z,   &control->rotationX,
                                         &control->rotationY, &control->rotationZ, &control->zoom};
    for (std::size_t i = 0; i < 7; ++i) {
        items[i]->setValueAt(v[i], 0);
    }
    auto object = std::make_shared<Edit::Object>(0, 0, 100);
    object->effects.list.push_back(control);
    return object;
}

// The cast is unchecked: the object's first effect must be a GroupControl, as it is in objects
// made by groupObject.
Effect::GroupControl& controlOf(const std::shared_ptr<Edit::Object>& object)
{
    return static_cast<Effect::GroupControl&>(*object->effects.list.front());
}

// Runs the controls from the outermost in, each inside the one before, as the section does.
std::vector<std::shared_ptr<Edit::Object>> runGroups(Edit::Scene& scene, const std::vector<GroupValues>& groups)
{
    std::vector<std::shared_ptr<Edit::Object>> objects;
    for (const GroupValues& values : groups) {
        // Every group gets a fresh context, so the enclosing group reaches it only through
        // view.group, which is null for the outermost. The enclosing control has already run by
        // then, and its results are there to build on.
        RenderVideoTargetObject context;
        context.scene = &scene;
        context.view.group = objects.empty() ? nullptr : objects.back();
        objects.push_back(groupObject(values));
        context.object = objects.back();
        controlOf(objects.back()).controlVideo(context);
    }
    return objects;
}

TEST(RenderContextTest, GroupMatricesMatchTheReferenceFormulas)
{
    Edit::Scene scene(3, 0);
    // Each nest lists its groups from the outermost in. Zoom is a percentage, so 100 leaves the
    // size as it is and 200 doubles it.
    const std::vector<std::vector<GroupValues>> nests = {
        {{0, 0, 0, 0, 0, 0, 100}},
        {{10, -20, 0, 0, 0, 90, 200}},
        {{-300, 120, 250, 30, -45, 170, 50}},
        {{40, 30, 0, 0, 0, 0, 100}, {5, -7, 100, 20, 10, -60, 150}},
        {{-64, 8, -200, 15, 25, 35, 80}, {0, 0, 0, 0, 0, 45, 200}, {12, 3, 40, -90, 0, 0, 100}},
    };
    // The odd size 33 x 17 has half sizes that are not whole numbers, which would expose a centre
    // rounded to a pixel.
    const std::vector<std::array<std::int32_t, 2>> sizes = {{640, 480}, {1920, 1080}, {33, 17}};
    std::vector<std::string> cases;
    std::vector<std::vector<double>> ours;
    for (const auto& nest : nests) {
        for (const auto& size : sizes) {
            scene.width = size[0];
            scene.height = size[1];
            const auto objects = runGroups(scene, nest);
            // The line holds seven numbers a group and then the width and height, so its length
            // gives the depth of the nest: three groups make 3 * 7 + 2 = 23 numbers.
            std::vector<double> words;
            for (const GroupValues& values : nest) {
                words.insert(words.end(), values.begin(), values.end());
            }
            words.insert(words.end(), {double(size[0]), double(size[1])});
            cases.push_back(text("group", words));
            // A default context stands for a member of the group. The matrices asked for with it
            // come from what controlVideo left in the control.
            RenderVideoTargetObject member;
            std::vector<double> got = numbers(controlOf(objects.back()).getWorldMatrix(member));
            const std::vector<double> view = numbers(controlOf(objects.back()).getViewMatrix(member));
            // One answer carries 32 numbers, the world matrix followed by the view matrix, and
            // both share the tolerance set by the largest element of either.
            got.insert(got.end(), view.begin(), view.end());
            ours.push_back(got);
        }
    }
    expectReference(cases, ours, 4e-6);
}

TEST(RenderContextTest, CameraMatricesAndCornerRaysMatchTheReferenceFormulas)
{
    // Eye, target, tilt, focal length, frame size.
    const std::vector<std::array<float, 10>> cameras = {
        {0, 0, -1024, 0, 0, 0, 0, 1024, 1920, 1080},
        {300, -200, -700, 40, 60, 250, 0, 1024, 640, 360},
        {-50, 400, 100, 0, 0, 0, 30, 540, 1280, 720},
        {10, 20, 30, 10, 20, 30, -75, 800, 320, 240},
        {0, -500, -10, 0, 0, 0, 0, 1024, 640, 360},
    };
    std::vector<std::string> cases;
    std::vector<std::vector<double>> ours;
    for (const auto& c : cameras) {
        Effect::CameraState record;
        // The array is split by position: 0 to 2 eye, 3 to 5 target, 6 tilt, 7 focal length, 8 and
        // 9 frame size. The case line sends it in the same order.
        std::copy(c.begin(), c.begin() + 3, record.eye);
        std::copy(c.begin() + 3, c.begin() + 6, record.target);
        record.tilt = c[6];
        record.focalLength = c[7];
        cases.push_back(text("camera", std::vector<double>(c.begin(), c.end())));
        std::vector<double> got = numbers(Effect::CameraControl::cameraMatrix(record, c[8], c[9]));
        // The corner rays are appended to the 16 matrix elements in the order the function returns
        // them, so their order is checked along with their values.
        for (const auto& ray : Effect::CameraControl::getCornerRays(c[8], c[9], record)) {
            got.insert(got.end(), ray.begin(), ray.end());
        }
        ours.push_back(got);
    }
    expectReference(cases, ours, 2e-6);
}

// A point of view space lands at (W/2 + F x/z, H/2 + F y/z) with the depth F/(20 z).
TEST(RenderContextTest, CameraMatrixProjectsViewPointsOntoThePictureWithReversedDepth)
{
    Effect::CameraState record;
    record.eye[0] = 120.0f;
    record.eye[1] = -80.0f;
    record.target[2] = 400.0f;
    record.tilt = 20.0f;
    record.focalLength = 700.0f;
    const float w = 640.0f;
    const float h = 360.0f;
    const Matrix matrix = Effect::CameraControl::cameraMatrix(record, w, h);
    // The points below are given in view space, where their distance z is known. The inverse of
    // the view carries them into the world, and the full matrix must then bring them to the
    // expected pixel.
    const Matrix back = Platform::Math::inverse(Effect::CameraControl::getViewRollMatrix(record));
    // The first depth is the near end: 700 / (20 * 35) = 1. At z = 300 the depth is about 0.117
    // and at 5000 it is 0.007, so nearer points have the larger value.
    for (const auto& p : std::vector<std::array<float, 3>>{{0, 0, 35}, {100, -40, 300}, {-250, 90, 5000}}) {
        const Vector4 world = Platform::Math::transform({p[0], p[1], p[2], 1.0f}, back);
        const Vector4 clip = Platform::Math::transform(world, matrix);
        // Clip x runs from -1 to 1 over the width. The point (100, -40, 300) lands 700 * 100 / 300
        // = 233.3 right of the centre, at about 553.3. The tolerance grows with the offset.
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * w / 2.0f, w / 2.0f + 700.0f * p[0] / p[2], 2e-3f * std::fabs(p[0]) + 1e-3f);
        // Clip y points up while picture y points down, hence the subtraction from 1.
        EXPECT_NEAR((1.0f - clip.y / clip.w) * h / 2.0f, h / 2.0f + 700.0f * p[1] / p[2], 2e-3f * std::fabs(p[1]) + 1e-3f);
        EXPECT_NEAR(clip.z / clip.w, 700.0f / (20.0f * p[2]), 1e-5f);
    }
}

// The camera's set-up phase on an object of layer 2 of a 1920 x 1080 scene.
struct CameraRun {
    std::shared_ptr<Edit::Object> object;
    // A plain pointer into the effect list of object; it stays valid as long as that object keeps
    // the effect.
    Effect::CameraControl* camera = nullptr;
    RenderVideoTargetObject context;
};

CameraRun setUpCamera(Edit::Scene& scene, const std::function<void(Effect::CameraControl&)>& values)
{
    CameraRun run;
    auto camera = std::make_shared<Effect::CameraControl>();
    // The items are set before controlVideo runs, because that call makes the record the getters
    // work from. A value changed afterwards would not be seen until the next run.
    values(*camera);
    run.camera = camera.get();
    run.object = std::make_shared<Edit::Object>(2, 0, 100);
    run.object->effects.list.push_back(camera);
    run.context.scene = &scene;
    run.context.object = run.object;
    // Needs context.object to be set, as the section time is worked out from the object's start
    // and end.
    run.context.updateSectionTime();
    camera->controlVideo(run.context);
    return run;
}

TEST(RenderContextTest, CameraSetUpTakesItsRecordFromTheItems)
{
    Edit::Scene scene(3, 0);
    scene.width = 1920;
    scene.height = 1080;

    // The defaults draw the plane z = 0 at its natural size.
    CameraRun plain = setUpCamera(scene, [](Effect::CameraControl&) {});
    EXPECT_EQ(plain.context.view.camera, plain.object);
    EXPECT_FLOAT_EQ(plain.camera->recordFor(plain.context).focalLength, 1024.0f);
    // Eye distance and focal length are both 1024, so the scale at z = 0 is 1. The point (100, 50)
    // lands at 960 + 100 = 1060 and 540 + 50 = 590.
    const Vector4 clip = Platform::Math::transform({100.0f, 50.0f, 0.0f, 1.0f},
                                                   plain.camera->getViewProjectionMatrix(plain.context));
    EXPECT_NEAR((clip.x / clip.w + 1.0f) * 960.0f, 1060.0f, 1e-3f);
    EXPECT_NEAR((1.0f - clip.y / clip.w) * 540.0f, 590.0f, 1e-3f);
    const Vector4 eye = plain.camera->getEye(plain.context);
    EXPECT_EQ(numbers(eye), (std::vector<double>{0, 0, -1024, 1}));

    // The angle spans the height of the frame: half of 1080 divided by tan(45°) gives a focal
    // length of 540.
    CameraRun angle = setUpCamera(scene, [](Effect::CameraControl& c) { c.viewAngle.setValueAt(90.0, 0); });
    EXPECT_NEAR(angle.camera->recordFor(angle.context).focalLength, 540.0f, 1e-3f);

    // A target on the eye looks along +z instead of making a degenerate matrix.
    CameraRun onEye = setUpCamera(scene, [](Effect::CameraControl& c) { c.z.setValueAt(0.0, 0); });
    EXPECT_EQ(numbers(onEye.camera->getDirection(onEye.context)), (std::vector<double>{0, 0, 1, 0}));
    for (const auto& row : onEye.camera->getViewProjectionMatrix(onEye.context).m) {
        for (const float v : row) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }

    // "目標レイヤー" naming the camera's own layer (3, the object is on index 2) is relative to it.
    CameraRun relative = setUpCamera(scene, [](Effect::CameraControl& c) {
        c.x.setValueAt(100.0, 0);
        c.y.setValueAt(-20.0, 0);
        c.z.setValueAt(-500.0, 0);
        c.targetX.setValueAt(5.0, 0);
        c.targetZ.setValueAt(40.0, 0);
        c.targetLayer.setValueAt(3.0, 0);
    });
    // Each target offset is added to the camera's position: 100 + 5 = 105, -20 + 0 = -20 and -500
    // + 40 = -460.
    EXPECT_EQ(numbers(Vector4{relative.camera->recordFor(relative.context).target[0], relative.camera->recordFor(relative.context).target[1],
                              relative.camera->recordFor(relative.context).target[2], relative.camera->recordFor(relative.context).target[3]}),
              (std::vector<double>{105, -20, -460, 1}));
    // Another layer without an object: the offsets from the origin.
    CameraRun other = setUpCamera(scene, [](Effect::CameraControl& c) {
        c.x.setValueAt(100.0, 0);
        c.targetX.setValueAt(5.0, 0);
        c.targetLayer.setValueAt(2.0, 0);
    });
    // The camera's x of 100 is not added this time, which tells this case from the relative one
    // above.
    EXPECT_EQ(numbers(Vector4{other.camera->recordFor(other.context).target[0], other.camera->recordFor(other.context).target[1],
                              other.camera->recordFor(other.context).target[2], other.camera->recordFor(other.context).target[3]}),
              (std::vector<double>{5, 0, 0, 1}));
}

// A render of the scene at another time inside the frame (a scene change's earlier picture) runs
// the camera's set-up in the middle of the frame's; each render section keeps its own results.
TEST(RenderContextTest, CameraKeepsItsResultsPerRenderSection)
{
    Edit::Scene scene(3, 0);
    scene.width = 640;
    scene.height = 360;
    auto camera = std::make_shared<Effect::CameraControl>();
    auto object = std::make_shared<Edit::Object>(0, 0, 100);
    object->effects.list.push_back(camera);
    std::vector<Render::DeferredObject> outerList;
    std::vector<Render::DeferredObject> innerList;
    RenderVideoTargetObject outer;
    outer.scene = &scene;
    outer.object = object;
    outer.deferredList = &outerList;
    outer.updateSectionTime();
    // The copy shares scene, object and section time with the outer context. The address of the
    // deferred list is the only thing that differs, so it alone must tell the two sections apart.
    RenderVideoTargetObject inner = outer;
    inner.deferredList = &innerList;

    // The camera moves between the two times.
    camera->x.setValueAt(300.0, 0);
    camera->controlVideo(outer);
    const Matrix alone = camera->getViewProjectionMatrix(outer);
    camera->x.setValueAt(0.0, 0);
    // Runs the same control a second time before the outer section has finished reading. Were
    // there one shared result, the outer matrix would now be that of x = 0.
    camera->controlVideo(inner);
    EXPECT_EQ(numbers(camera->getViewProjectionMatrix(outer)), numbers(alone));
    // Shows that the two positions do give different matrices; without this the equality above
    // would prove nothing.
    EXPECT_NE(numbers(camera->getViewProjectionMatrix(inner)), numbers(alone));
    EXPECT_EQ(camera->getEye(outer).x, 300.0f);
    EXPECT_EQ(camera->getEye(inner).x, 0.0f);
}

// Where a member's point lands in pixels from the frame centre under the group's view.
TEST(RenderContextTest, GroupViewKeepsThePlaneAndPullsDepthTowardsTheGroup)
{
    Edit::Scene scene(3, 0);
    scene.width = 200;
    scene.height = 100;
    const auto objects = runGroups(scene, {{30, -12, 0, 0, 0, 0, 100}});
    RenderVideoTargetObject member;
    const Matrix view = controlOf(objects.back()).getViewMatrix(member);
    // Turns clip coordinates into pixels from the centre by half the 200 x 100 frame, with y
    // negated because the picture counts downwards.
    const auto pixel = [&](Vector4 p) {
        const Vector4 clip = Platform::Math::transform(p, view);
        return std::array<float, 2>{clip.x / clip.w * 100.0f, -clip.y / clip.w * 50.0f};
    };
    for (const Vector4& p : {Vector4{40, -2, 0, 1}, Vector4{-90, 45, 0, 1}, Vector4{30, -12, 0, 1}}) {
        EXPECT_NEAR(pixel(p)[0], p.x, 1e-3f);
        EXPECT_NEAR(pixel(p)[1], p.y, 1e-3f);
    }
    for (const float z : {1024.0f, -512.0f, 3000.0f}) {
        // The perspective shrinks offsets from the group's position, not from the frame centre.
        // For z = 1024 the factor is 0.5, so the point (70, 28), which is 40 away from (30, -12)
        // on both axes, lands at (50, 8).
        const float factor = 1024.0f / (z + 1024.0f);
        const auto at = pixel({70, 28, z, 1});
        EXPECT_NEAR(at[0], 30.0f + 40.0f * factor, 1e-3f) << z;
        EXPECT_NEAR(at[1], -12.0f + 40.0f * factor, 1e-3f) << z;
    }
    // A doubled group doubles a member's offset about the group's position.
    const auto doubled = runGroups(scene, {{30, -12, 0, 0, 0, 0, 200}});
    // The offset (5, 7) doubles to (10, 14), and the group's position (30, -12) is then added,
    // giving (40, 2).
    const Vector4 moved =
        Platform::Math::transform({5, 7, 0, 1}, controlOf(doubled.back()).getWorldMatrix(member));
    EXPECT_FLOAT_EQ(moved.x, 40.0f);
    EXPECT_FLOAT_EQ(moved.y, 2.0f);
}

TEST(RenderContextTest, GroupIsPlanarOnlyWhenItAndEveryEnclosingGroupOnlyMove)
{
    Edit::Scene scene(3, 0);
    const GroupValues moves{30, -12, 0, 0, 0, 0, 100};
    // The flag goes by the item values and not by the resulting matrix: a full turn of 360 degrees
    // or a zoom of 100.001 already clears it. It passes inwards only, so a turned inner group
    // leaves the ones around it planar. Each row expects one flag a group, outermost first.
    const struct {
        const char* name;
        std::vector<GroupValues> nest;
        std::vector<bool> planar;
    } rows[] = {
        {"x and y only", {moves}, {true}},
        {"z", {{0, 0, 1, 0, 0, 0, 100}}, {false}},
        {"rotation x", {{0, 0, 0, 0.5f, 0, 0, 100}}, {false}},
        {"rotation y", {{0, 0, 0, 0, -1, 0, 100}}, {false}},
        {"rotation z", {{0, 0, 0, 0, 0, 360, 100}}, {false}},
        {"zoom", {{0, 0, 0, 0, 0, 0, 100.001f}}, {false}},
        {"nested moves", {moves, moves}, {true, true}},
        {"turned outer clears the inner", {{0, 0, 0, 0, 0, 90, 100}, moves, moves}, {false, false, false}},
        {"turned inner only", {moves, {0, 0, 5, 0, 0, 0, 100}, moves}, {true, false, false}},
    };
    for (const auto& row : rows) {
        const auto objects = runGroups(scene, row.nest);
        std::vector<bool> planar;
        for (const auto& object : objects) {
            planar.push_back(controlOf(object).planar);
        }
        EXPECT_EQ(planar, row.planar) << row.name;
    }
}

// The nested group keeps the outermost group's perspective centre.
TEST(RenderContextTest, NestedGroupUsesTheOuterView)
{
    Edit::Scene scene(3, 0);
    scene.width = 320;
    scene.height = 240;
    const auto objects = runGroups(scene, {{50, 20, 0, 0, 0, 0, 100}, {-80, 10, 0, 0, 0, 30, 100}});
    RenderVideoTargetObject member;
    // Compared without a tolerance: the inner group must hand on the outer view as it is, even
    // though it has its own position and rotation and could compute another.
    EXPECT_EQ(numbers(controlOf(objects[1]).getViewMatrix(member)), numbers(controlOf(objects[0]).getViewMatrix(member)));
}

TEST(RenderContextTest, TheScreenMatrixPutsAPixelOfThePlaneOnAPixel)
{
    // One unit a pixel at z = 0, whatever the object's own position.
    RenderVideoTargetObjectView view;
    view.position[0] = 30.0f;
    view.position[1] = -12.0f;
    // The view's position (30, -12) only moves the centre of the perspective. A point on the plane
    // z = 0 stays on its own pixel, so (40, -2) is expected back unchanged.
    const Matrix screen = RenderVideoTargetObject::getScreenMatrix(view, 200.0f, 100.0f);
    const Vector4 p = Platform::Math::transform({40.0f, -2.0f, 0.0f, 1.0f}, screen);
    EXPECT_NEAR(p.x / p.w * 100.0f, 40.0f, 1e-4f);
    EXPECT_NEAR(-p.y / p.w * 50.0f, -2.0f, 1e-4f);
    // The depth is 0.05, the same as F / (20 z) with F and z both 1024, so objects drawn with and
    // without a camera agree in depth on the plane z = 0.
    EXPECT_NEAR(p.z / p.w, 51.2f / 1024.0f, 1e-6f);
}

TEST(RenderContextTest, BillboardTurnsTowardsTheCameraOrWarns)
{
    ShaderTest::shared();
    SlotLog log;
    SceneBuilder build(log);
    auto camera = build.control<FakeCamera>(0, L"カメラ制御", 0);
    auto* cameraEffect = static_cast<FakeCamera*>(camera->effects.list[0].get());
    RenderVideoTargetObject context;
    context.scene = build.scene.get();
    context.view.camera = camera;
    LogCapture capture;

    const auto rotates = [](const Quaternion& q, Vector4 v) {
        return Platform::Math::transform(v, Platform::Math::rotationQuaternion(q));
    };
    // Looking along +z the object needs no turn.
    const Quaternion straight = context.view.getBillboardQuaternion(context, 2);
    // The square of w is tested because q and -q are the same rotation; a value of 1 leaves
    // nothing for x, y and z and so means no turn.
    EXPECT_NEAR(straight.w * straight.w, 1.0f, 1e-6f);
    // Looking along +x: the object's normal (0, 0, 1) turns to face along the view.
    cameraEffect->direction = {1.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 turned = rotates(context.view.getBillboardQuaternion(context, 2), {0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(turned.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
    // Type 1 drops the vertical part of the view direction.
    cameraEffect->direction = {1.0f, 4.0f, 1.0f, 0.0f};
    // Type 1 on (1, 4, 1) must act like type 2 on (1, 0, 1), where the vertical part is already
    // zero.
    const Quaternion upright = context.view.getBillboardQuaternion(context, 1);
    cameraEffect->direction = {1.0f, 0.0f, 1.0f, 0.0f};
    const Quaternion level = context.view.getBillboardQuaternion(context, 2);
    // A dot product of 1 or -1 between unit quaternions means the same rotation, so the sign is
    // dropped before comparing.
    EXPECT_NEAR(std::fabs(Platform::Math::dot(upright, level)), 1.0f, 1e-6f);
    EXPECT_TRUE(capture.texts().empty());

    // An unknown type yields the identity quaternion and exactly one warning. The check just
    // before shows that the valid types logged nothing.
    const Quaternion invalid = context.view.getBillboardQuaternion(context, 4);
    EXPECT_EQ(numbers(invalid), numbers(Quaternion{}));
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"WARN|Render::RenderVideoTargetObjectView::getBillboardQuaternion|invalid "
                                       "billboard type"});

    // Without a camera: the inverse of the group's rotation.
    auto group = build.control<FakeGroup>(1, L"グループ制御", 0);
    static_cast<FakeGroup*>(group->effects.list[0].get())->rotation =
        RenderVideoTargetObject::rotationToQuaternion(0, 0, 90);
    context.view.camera.reset();
    context.view.group = group;
    // The group's quarter turn about z takes (1, 0, 0) to (0, 1, 0), so its inverse takes it to
    // (0, -1, 0).
    const Vector4 back = rotates(context.view.getBillboardQuaternion(context, 2), {1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(back.x, 0.0f, 1e-6f);
    EXPECT_NEAR(back.y, -1.0f, 1e-6f);
}

TEST(RenderContextTest, FrameSampleRangeAgreesWithIntegerArithmetic)
{
    ShaderTest::shared();
    SlotLog log;
    SceneBuilder build(log);
    auto& scene = *build.scene;
    const struct {
        std::int32_t rate, scale, audio, start;
    } formats[] = {{30000, 1001, 48000, 1234}, {30, 1, 48000, 0}, {24, 1, 44100, 7}};
    for (const auto& f : formats) {
        scene.videoRate = f.rate;
        scene.videoScale = f.scale;
        scene.audioRate = f.audio;
        auto object = std::make_shared<Edit::Object>(0, f.start, f.start + 100000);
        RenderVideoTargetObject context;
        context.scene = &scene;
        context.object = object;
        // Nearest sample, halves up: floor((2 R f S + V) / 2V).
        const auto position = [&](std::int64_t frame) {
            // For 48000 Hz at 30000/1001 frames a second, frame 1 gives (96096000 + 30000) / 60000
            // = 1602, the rounding of 1601.6. The 64-bit constants matter: by frame 20000 the
            // product is near 2 * 10^12, far beyond 32 bits.
            const std::int64_t numerator = 2LL * f.audio * frame * f.scale + f.rate;
            return numerator / (2LL * f.rate);
        };
        for (std::int32_t frame = 0; frame < 20000; frame += 7) {
            context.frame = frame;
            const auto range = context.getFrameSampleRange();
            ASSERT_EQ(range.rate, f.audio);
            ASSERT_EQ(range.position, position(frame)) << frame;
            // The count is the difference of two rounded positions, so consecutive frames meet
            // without a gap or overlap. At 1601.6 samples a frame, frame 1 runs from 1602 to 3203
            // and holds 1601 samples, not 1602.
            ASSERT_EQ(range.count, position(frame + 1) - position(frame)) << frame;
            // The loop begins before the start of two of the objects, so relative is also checked
            // where it is negative. It subtracts rounded positions and does not round the
            // difference of the frames.
            ASSERT_EQ(range.relative, position(frame) - position(f.start)) << frame;
        }
    }
}

TEST(RenderContextTest, SectionTimeFollowsTheCurrentObject)
{
    // Length is end minus start, so 100 to 199 gives 99 and the last frame reaches a progress of
    // exactly 1. An object of a single frame would give 0; its length is held at 1, which keeps
    // the division for progress defined.
    const struct {
        std::int32_t start, end, frame;
        std::int32_t index, count;
        double time;
        std::int32_t length;
        double progress;
    } cases[] = {
        {100, 199, 150, 0, 1, 50.0, 99, 50.0 / 99.0},
        {100, 199, 199, 0, 1, 99.0, 99, 1.0},
        {10, 10, 10, 0, 1, 0.0, 1, 0.0},
    };
    for (const auto& c : cases) {
        RenderVideoTargetObject context;
        context.object = std::make_shared<Edit::Object>(0, c.start, c.end);
        context.frame = c.frame;
        context.time = c.frame;
        context.updateSectionTime();
        EXPECT_EQ(context.sectionTime.index, c.index);
        EXPECT_EQ(context.sectionTime.count, c.count);
        EXPECT_DOUBLE_EQ(context.sectionTime.time, c.time);
        EXPECT_EQ(context.sectionTime.length, c.length);
        EXPECT_DOUBLE_EQ(context.sectionTime.progress, c.progress);
    }
}

// Reads the chain through its pointer, so buildObjectChain must have run on the context first.
std::vector<std::int32_t> layersOf(const RenderVideoTargetObject& context)
{
    std::vector<std::int32_t> layers;
    for (const auto& object : *context.chain) {
        layers.push_back(object->layer);
    }
    return layers;
}

TEST(RenderContextTest, ChainIsTheObjectAndTheUnbrokenRunOfFilterObjectsBelow)
{
    ShaderTest::shared();
    SlotLog log;
    SceneBuilder build(log);
    auto object = build.input(0, 1);
    build.filterObject(2);
    build.add(3, {build.effect(L"テストフィルタ", Effect::EffectKind::Filter)}, 50, 60);
    build.filterObject(4);
    build.input(5);
    build.filterObject(6);

    RenderVideoTargetObject context;
    context.scene = build.scene.get();
    context.object = object;
    context.frame = 10;
    context.time = 10.0;
    context.updateSectionTime();
    // At frame 10 the object on layer 3 is not active, since it covers 50 to 60, and is passed
    // over without breaking the run. The input object on layer 5 ends it, so the filter on layer 6
    // is not reached.
    context.buildObjectChain(Effect::EffectMedia::Video);
    EXPECT_EQ(layersOf(context), (std::vector<std::int32_t>{0, 2, 4}));

    // Chain walks restore the object and its section time.
    const Render::SectionTime before = context.sectionTime;
    context.preInputVideo();
    EXPECT_EQ(context.object, object);
    EXPECT_EQ(context.sectionTime.time, before.time);
    // Object 0 appears twice because it holds two effects, an input and a filter, as the log of
    // runChain below also shows.
    EXPECT_EQ(log.render, (Lines{"pre 0", "pre 0", "pre 2", "pre 4"}));

    // A filter that returns nothing ends the run and nothing is output.
    static_cast<FakeEffect*>(build.scene->layers.getEntry(2).objects[0]->effects.list[0].get())->dropsImage = true;
    Media::RenderBuffer target{Media::Direct3DService::Get().pixelFormat, 1, 0};
    context.view.target = &target;
    log.render.clear();
    context.runChain();
    EXPECT_EQ(log.render, (Lines{"input 0@10", "filter 0", "filter 2"}));

    context.singleObject = true;
    context.buildObjectChain(Effect::EffectMedia::Video);
    EXPECT_EQ(layersOf(context), std::vector<std::int32_t>{0});
    context.singleObject = false;
    // Hiding layer 2 removes its filter without ending the run. At frame 55 the object on layer 3
    // has become active, so the chain changes from 0, 2, 4 to 0, 3, 4.
    build.scene->layers.ensureLayer(2).layer->hide = true;
    context.frame = 55;
    context.buildObjectChain(Effect::EffectMedia::Video);
    EXPECT_EQ(layersOf(context), (std::vector<std::int32_t>{0, 3, 4}));
}

TEST(RenderContextTest, VisibleObjectsMatchTheRequestedMedia)
{
    ShaderTest::shared();
    SlotLog log;
    SceneBuilder build(log);
    using namespace Effect::EffectMedia;
    const std::uint8_t medias[] = {Video, Audio, VideoAudio, Camera};
    // Rows: object media; columns: requests 0 to 5.
    const bool expected[4][6] = {
        {true, true, false, true, false, false},
        {true, false, true, true, false, false},
        {true, true, true, true, false, false},
        {true, false, false, false, true, false},
    };
    // Read by columns, request 0 accepts every object, 1 those with video, 2 those with audio, 3
    // those with either, 4 the camera and 5 none. Each row puts its object on a layer of its own,
    // so earlier rows cannot answer for it.
    for (int row = 0; row < 4; ++row) {
        auto effect = build.effect(L"テスト入力", Effect::EffectKind::Input);
        effect->media = medias[row];
        build.add(row, {effect});
        for (std::uint8_t request = 0; request < 6; ++request) {
            EXPECT_EQ(build.scene->layers.findFittingObjectAt(row, 50, request) != nullptr, expected[row][request])
                << "media " << int(medias[row]) << " request " << int(request);
            // The scene's lookup is the same rule.
            EXPECT_EQ(build.scene->getVisibleObjectAt(row, 50, request),
                      build.scene->layers.findFittingObjectAt(row, 50, request));
        }
    }
    // Outside the object, on a hidden layer, disabled, or a filter object with every effect off.
    EXPECT_EQ(build.scene->layers.findFittingObjectAt(0, 101, 0), nullptr);
    EXPECT_EQ(build.scene->layers.findFittingObjectAt(9, 50, 0), nullptr);
    // The frame check on layer 0 comes before this line; once the layer is hidden, its lookup
    // returns null for any frame.
    build.scene->layers.ensureLayer(0).layer->hide = true;
    EXPECT_EQ(build.scene->layers.findFittingObjectAt(0, 50, 0), nullptr);
    build.scene->layers.getEntry(1).objects[0]->effects.list[0]->disable = true;
    EXPECT_EQ(build.scene->layers.findFittingObjectAt(1, 50, 0), nullptr);
    auto filters = build.add(5, {build.effect(L"テストフィルタ", Effect::EffectKind::Filter),
                                 build.effect(L"テストフィルタ", Effect::EffectKind::Filter)});
    filters->effects.list[0]->disable = true;
    // One enabled effect is enough to keep the object visible; it disappears only when the second
    // one is switched off as well.
    EXPECT_NE(build.scene->layers.findFittingObjectAt(5, 50, 0), nullptr);
    filters->effects.list[1]->disable = true;
    EXPECT_EQ(build.scene->layers.findFittingObjectAt(5, 50, 0), nullptr);
}

}  // namespace

}  // namespace render_context_test
