# The model loader against an outside reader: pywavefront reads the plain
# fixtures, and each material's triangles must be the loader's mesh of that
# material, vertex for vertex, with y negated, in the same colour.
import subprocess
import sys

import pywavefront

def triangles(vertices):
    result = []
    for i in range(0, len(vertices), 3):
        corners = vertices[i:i + 3]
        start = corners.index(min(corners))
        result.append(corners[start:] + corners[:start])
    return result


dump, folder = sys.argv[1], sys.argv[2]
failures = 0
for name in ("triangles.obj", "quads.obj", "textured.obj"):
    path = folder + "/" + name
    ours = []
    for line in subprocess.run([dump, path], check=True, capture_output=True, text=True).stdout.splitlines():
        fields = line.split()
        if fields[0] == "mesh":
            ours.append({"colour": [float(x) for x in fields[1:4]], "opacity": float(fields[4]), "vertices": []})
        else:
            ours[-1]["vertices"].append([float(x) for x in fields])
    scene = pywavefront.Wavefront(path, create_materials=True, parse=True)
    theirs = list(scene.materials.values())
    if len(ours) != len(theirs):
        print("%s: %d meshes, pywavefront %d materials" % (name, len(ours), len(theirs)))
        failures += 1
        continue
    for mesh, material in zip(ours, theirs):
        size = {"N3F_V3F": 6, "T2F_N3F_V3F": 8}[material.vertex_format]
        rows = [material.vertices[i:i + size] for i in range(0, len(material.vertices), size)]
        # As the loader keeps them: position with y negated, u, v, normal with y negated.
        vertices = []
        for r in rows:
            uv = [r[0], r[1]] if material.has_uvs else [0.0, 0.0]
            vertices.append([r[-3], -r[-2], r[-1]] + uv + [r[-6], -r[-5], r[-4]])
        if not material.has_uvs:
            mesh["vertices"] = [v[0:3] + [0.0, 0.0] + v[5:8] for v in mesh["vertices"]]
        # Both fan polygons from their first corner; pywavefront starts its
        # triangles at another corner, so each triangle is compared from its
        # smallest vertex on, winding kept.
        if triangles(mesh["vertices"]) != triangles(vertices):
            print("%s %s: triangles %s, pywavefront %s" % (name, material.name, mesh["vertices"], vertices))
            failures += 1
        # pywavefront's default material is its own grey; compare the file's colours.
        if material.name != "default0" and mesh["colour"] != material.diffuse[0:3]:
            print("%s %s: colour %s, pywavefront %s" % (name, material.name, mesh["colour"], material.diffuse))
            failures += 1
    print("%s: %d meshes agree" % (name, len(ours)) if failures == 0 else "%s compared" % name)
sys.exit(1 if failures else 0)
