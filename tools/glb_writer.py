"""Binary glTF 2.0 files (GLB), or .gltf JSON with the binary in a data URI,
written with the standard library only: meshes, materials, embedded PNG
images, samplers, sparse accessors, lights (KHR_lights_punctual), cameras,
node animation and skins. The same bytes on every run.

    glb = GlbWriter()
    positions = glb.accessor(FLOAT, "VEC3", [0, 0, 0, 1, 0, 0, 0, 1, 0], min_max=True)
    image = glb.image_png("picture", png_bytes(2, 2, 4, rows))      # png_writer.png_bytes
    material = glb.material("Walls", base_color_texture=glb.texture(image, glb.sampler(LINEAR, LINEAR)))
    mesh = glb.mesh("Walls", [{"attributes": {"POSITION": positions}, "material": material}])
    glb.scene([glb.node("Walls", mesh=mesh)])
    glb.write("data/DataTesmar/mesh/Walls.glb")         # a path ending in ".gltf" writes JSON instead

Values are flat lists of numbers packed in the component type's form;
`add` appends any record as it is given (tests write faulty files with it).
Images are shared by name when models load into one texture table: give
each picture its own name.
"""
import base64
import json
import os
import struct

BYTE, UNSIGNED_BYTE, SHORT, UNSIGNED_SHORT, UNSIGNED_INT, FLOAT = 5120, 5121, 5122, 5123, 5125, 5126
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
NEAREST, LINEAR = 9728, 9729
NEAREST_MIPMAP_NEAREST, LINEAR_MIPMAP_NEAREST = 9984, 9985
NEAREST_MIPMAP_LINEAR, LINEAR_MIPMAP_LINEAR = 9986, 9987
REPEAT, CLAMP_TO_EDGE, MIRRORED_REPEAT = 10497, 33071, 33648
POINTS, LINES, TRIANGLES = 0, 1, 4

PACK = {BYTE: "b", UNSIGNED_BYTE: "B", SHORT: "h", UNSIGNED_SHORT: "H", UNSIGNED_INT: "I", FLOAT: "f"}
COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT2": 4, "MAT3": 9, "MAT4": 16}
LIGHTS = "KHR_lights_punctual"


def pack(component, values):
    return struct.pack("<%d%s" % (len(values), PACK[component]), *values)


def set_min_max(record, values, width):
    """An accessor record's min and max over `values`, `width` components an element."""
    columns = [values[i::width] for i in range(width)]
    record["min"] = [min(c) for c in columns]
    record["max"] = [max(c) for c in columns]


class GlbWriter:
    def __init__(self):
        self.gltf = {"asset": {"version": "2.0", "generator": "tesmar glb_writer"}}
        self.binary = bytearray()

    def add(self, kind, record):
        """Appends `record` to the top-level list `kind`; returns its index."""
        self.gltf.setdefault(kind, []).append(record)
        return len(self.gltf[kind]) - 1

    def view(self, data, target=None, stride=None):
        """A buffer view of `data` in the binary chunk, 4-byte aligned."""
        self.binary += bytes(-len(self.binary) % 4)
        record = {"buffer": 0, "byteOffset": len(self.binary), "byteLength": len(data)}
        if target:
            record["target"] = target
        if stride:
            record["byteStride"] = stride
        self.binary += data
        return self.add("bufferViews", record)

    def accessor(self, component, kind, values, normalized=False, target=None, min_max=False, view=None,
                 offset=0, count=None):
        """An accessor of `values` in a view of its own, or at `offset` in `view`
        (whose bytes the caller wrote) for `count` elements."""
        width = COMPONENTS[kind]
        if view is None:
            view = self.view(pack(component, values), target)
        record = {"bufferView": view, "componentType": component, "type": kind,
                  "count": count if count is not None else len(values) // width}
        if offset:
            record["byteOffset"] = offset
        if normalized:
            record["normalized"] = True
        if min_max:
            set_min_max(record, values, width)
        return self.add("accessors", record)

    def sparse_accessor(self, component, kind, base, indices, values, index_component=UNSIGNED_SHORT,
                        min_max=False, count=None, view=None, offset=0):
        """An accessor whose elements are `base` (flat; written to a view of its
        own, or lying at `offset` in `view`, whose bytes the caller wrote) or,
        for a `base` of None, `count` elements of zeros without a view, with the
        elements `values` (flat) written at `indices` by a sparse block. min
        and max are those of the result."""
        width = COMPONENTS[kind]
        result = list(base) if base is not None else [0] * (count * width)
        elements = len(result) // width
        for n, index in enumerate(indices):
            if index < elements:
                result[index * width:(index + 1) * width] = values[n * width:(n + 1) * width]
        record = {"componentType": component, "type": kind, "count": elements,
                  "sparse": {"count": len(indices),
                             "indices": {"bufferView": self.view(pack(index_component, indices)),
                                         "componentType": index_component},
                             "values": {"bufferView": self.view(pack(component, values))}}}
        if base is not None:
            record["bufferView"] = view if view is not None else self.view(pack(component, base))
        if offset:
            record["byteOffset"] = offset
        if min_max:
            set_min_max(record, result, width)
        return self.add("accessors", record)

    def image_png(self, name, png):
        return self.image(name, png, "image/png")

    def image(self, name, data, mime_type):
        record = {"bufferView": self.view(data), "mimeType": mime_type}
        if name:
            record["name"] = name
        return self.add("images", record)

    def sampler(self, min_filter=None, mag_filter=None, wrap_s=None, wrap_t=None):
        record = {}
        for key, value in (("minFilter", min_filter), ("magFilter", mag_filter), ("wrapS", wrap_s), ("wrapT", wrap_t)):
            if value is not None:
                record[key] = value
        return self.add("samplers", record)

    def texture(self, image, sampler=None):
        record = {"source": image}
        if sampler is not None:
            record["sampler"] = sampler
        return self.add("textures", record)

    def material(self, name, base_color=None, base_color_texture=None, metallic=None, roughness=None,
                 emissive=None, emissive_texture=None, normal_texture=None, pbr=True, alpha_mode=None,
                 double_sided=False):
        record = {"name": name}
        if pbr:
            values = {}
            if base_color is not None:
                values["baseColorFactor"] = list(base_color)
            if base_color_texture is not None:
                values["baseColorTexture"] = {"index": base_color_texture}
            if metallic is not None:
                values["metallicFactor"] = metallic
            if roughness is not None:
                values["roughnessFactor"] = roughness
            record["pbrMetallicRoughness"] = values
        if emissive is not None:
            record["emissiveFactor"] = list(emissive)
        if emissive_texture is not None:
            record["emissiveTexture"] = {"index": emissive_texture}
        if normal_texture is not None:
            record["normalTexture"] = {"index": normal_texture}
        if alpha_mode:
            record["alphaMode"] = alpha_mode
        if double_sided:
            record["doubleSided"] = True
        return self.add("materials", record)

    def mesh(self, name, primitives):
        return self.add("meshes", {"name": name, "primitives": primitives})

    def node(self, name=None, mesh=None, children=None, translation=None, rotation=None, scale=None,
             matrix=None, light=None, skin=None, camera=None):
        record = {}
        for key, value in (("name", name), ("mesh", mesh), ("children", children), ("translation", translation),
                           ("rotation", rotation), ("scale", scale), ("matrix", matrix), ("skin", skin),
                           ("camera", camera)):
            if value is not None:
                record[key] = list(value) if isinstance(value, tuple) else value
        if light is not None:
            record["extensions"] = {LIGHTS: {"light": light}}
        return self.add("nodes", record)

    def perspective_camera(self, yfov, znear, zfar=None, aspect_ratio=None, name=None):
        perspective = {"yfov": yfov, "znear": znear}
        if zfar is not None:
            perspective["zfar"] = zfar
        if aspect_ratio is not None:
            perspective["aspectRatio"] = aspect_ratio
        record = {"type": "perspective", "perspective": perspective}
        if name:
            record["name"] = name
        return self.add("cameras", record)

    def light(self, kind, color=(1.0, 1.0, 1.0), intensity=1.0, range=None, inner=None, outer=None, name=None):
        record = {"type": kind, "color": list(color), "intensity": intensity}
        if name:
            record["name"] = name
        if range is not None:
            record["range"] = range
        if kind == "spot":
            record["spot"] = {k: v for k, v in (("innerConeAngle", inner), ("outerConeAngle", outer)) if v is not None}
        extension = self.gltf.setdefault("extensions", {}).setdefault(LIGHTS, {"lights": []})
        extension["lights"].append(record)
        if LIGHTS not in self.gltf.setdefault("extensionsUsed", []):
            self.gltf["extensionsUsed"].append(LIGHTS)
        return len(extension["lights"]) - 1

    def skin(self, joints, inverse_binds=None, name=None, skeleton=None):
        """inverse_binds: a list of 16 floats per matrix (column-major), or None."""
        record = {"joints": list(joints)}
        if inverse_binds is not None:
            record["inverseBindMatrices"] = self.accessor(FLOAT, "MAT4", [v for m in inverse_binds for v in m])
        if name:
            record["name"] = name
        if skeleton is not None:
            record["skeleton"] = skeleton
        return self.add("skins", record)

    def animation(self, channels, name=None):
        """channels: (node, path, key times, flat values, value type, interpolation) each."""
        samplers, targets = [], []
        for node, path, times, values, kind, interpolation in channels:
            samplers.append({"input": self.accessor(FLOAT, "SCALAR", times, min_max=True),
                             "output": self.accessor(FLOAT, kind, values), "interpolation": interpolation})
            targets.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        record = {"samplers": samplers, "channels": targets}
        if name:
            record["name"] = name
        return self.add("animations", record)

    def scene(self, nodes, default=True):
        index = self.add("scenes", {"nodes": list(nodes)})
        if default:
            self.gltf["scene"] = index
        return index

    def to_bytes(self):
        self.binary += bytes(-len(self.binary) % 4)
        if self.binary:
            self.gltf["buffers"] = [{"byteLength": len(self.binary)}]
        text = json.dumps(self.gltf, separators=(",", ":"), sort_keys=True).encode()
        text += b" " * (-len(text) % 4)
        chunks = struct.pack("<I4s", len(text), b"JSON") + text
        if self.binary:
            chunks += struct.pack("<I4s", len(self.binary), b"BIN\x00") + bytes(self.binary)
        return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks

    def to_gltf_text(self):
        """The same model as a .gltf JSON text, the binary chunk in a data URI."""
        gltf = dict(self.gltf)
        if self.binary:
            data = base64.b64encode(bytes(self.binary)).decode()
            gltf["buffers"] = [{"byteLength": len(self.binary), "uri": "data:application/octet-stream;base64," + data}]
        return json.dumps(gltf, indent=1, sort_keys=True) + "\n"

    def write(self, path):
        """A GLB file, or a .gltf JSON file for a path ending in ".gltf"."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if path.endswith(".gltf"):
            with open(path, "w") as out:
                out.write(self.to_gltf_text())
            return
        with open(path, "wb") as out:
            out.write(self.to_bytes())
