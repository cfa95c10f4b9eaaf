#!/usr/bin/python3
"""Writes the small stand-in image models that tests and benchmarks load instead of the real CLIP
model (which the user supplies).

The main model, clip_vit_b32.onnx, has the real model's interface (input "pixel_values"
[1, 3, 224, 224] float, output "image_embeds" [1, 512] float) and computes a fixed image
descriptor: the colour layout averaged over an 8 x 8 grid of 28 x 28 blocks, centred on its own
mean, and projected to 512 values by a fixed seeded Gaussian matrix. Near-identical pictures (a
slightly different border or scale, mild noise, recompression) get near-identical vectors, while
different pictures stay apart, so searching works end to end in tests.

The variants differ only in their output: [1, 1, 512], [512], and [1, 512] all zeros.

Run with Debian's python3-onnx: /usr/bin/python3 tools/generate_test_models.py
"""

import os

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

GRID = 8
BLOCK = 224 // GRID
FEATURES = 3 * GRID * GRID
DIMENSION = 512
SEED = 20240611
OPSET = 17
IR_VERSION = 8

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test", "fixtures", "models")


def projection():
    # numpy's legacy RandomState draws the same numbers on every platform and numpy version.
    matrix = np.random.RandomState(SEED).standard_normal((FEATURES, DIMENSION))
    return (matrix / np.sqrt(FEATURES)).astype(np.float32)


def descriptor_nodes():
    """Nodes from "pixel_values" to the [1, 512] descriptor "descriptor"."""
    return [
        helper.make_node("AveragePool", ["pixel_values"], ["grid"],
                         kernel_shape=[BLOCK, BLOCK], strides=[BLOCK, BLOCK]),
        helper.make_node("Reshape", ["grid", "flat_shape"], ["layout"]),
        helper.make_node("ReduceMean", ["layout"], ["layout_mean"], axes=[1], keepdims=1),
        helper.make_node("Sub", ["layout", "layout_mean"], ["centred"]),
        helper.make_node("MatMul", ["centred", "projection"], ["descriptor"]),
    ]


def build(name, output_shape, tail_nodes, extra_initializers):
    initializers = [
        numpy_helper.from_array(np.array([1, FEATURES], dtype=np.int64), "flat_shape"),
        numpy_helper.from_array(projection(), "projection"),
    ] + extra_initializers
    graph = helper.make_graph(
        descriptor_nodes() + tail_nodes,
        name,
        [helper.make_tensor_value_info("pixel_values", TensorProto.FLOAT, [1, 3, 224, 224])],
        [helper.make_tensor_value_info("image_embeds", TensorProto.FLOAT, output_shape)],
        initializers,
    )
    model = helper.make_model(graph, producer_name="kavren-test-models",
                              opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = IR_VERSION
    onnx.checker.check_model(model)
    return model


def reshaped(shape):
    shape_name = "output_shape"
    return ([helper.make_node("Reshape", ["descriptor", shape_name], ["image_embeds"])],
            [numpy_helper.from_array(np.array(shape, dtype=np.int64), shape_name)])


def main():
    variants = {
        "clip_vit_b32.onnx": ([1, DIMENSION], *reshaped([1, DIMENSION])),
        "clip_vit_b32_1x1x512.onnx": ([1, 1, DIMENSION], *reshaped([1, 1, DIMENSION])),
        "clip_vit_b32_flat512.onnx": ([DIMENSION], *reshaped([DIMENSION])),
        "clip_vit_b32_zeros.onnx": (
            [1, DIMENSION],
            [helper.make_node("Mul", ["descriptor", "zero"], ["image_embeds"])],
            [numpy_helper.from_array(np.zeros((1,), dtype=np.float32), "zero")],
        ),
    }
    os.makedirs(OUT_DIR, exist_ok=True)
    for file_name, (shape, tail, extra) in variants.items():
        model = build(os.path.splitext(file_name)[0], shape, tail, extra)
        path = os.path.join(OUT_DIR, file_name)
        onnx.save(model, path)
        print(f"wrote {os.path.normpath(path)} ({os.path.getsize(path)} bytes)")


if __name__ == "__main__":
    main()
