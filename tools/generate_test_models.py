#!/usr/bin/python3
"""Writes the small stand-in image models that tests and benchmarks load instead of the real CLIP
model (which the user supplies).

The main model, clip_vit_b32.onnx, has the real model's interface (input "pixel_values"
[1, 3, 224, 224] float, output "image_embeds" [1, 512] float) and computes a fixed image
descriptor: the colour layout averaged over an 8 x 8 grid of 28 x 28 blocks, centred on its own
mean, and projected to 512 values by a fixed seeded Gaussian matrix. Near-identical pictures (a
slightly different border or scale, mild noise, recompression) get near-identical vectors, while
different pictures stay apart, so searching works end to end in tests.

The variants differ only in their output: [1, 1, 512], [512], and [1, 512] all zeros; one more,
clip_vit_b32_reseeded.onnx, has the main model's interface with another projection, so its vectors
differ from the main model's as another export of a real model would (model-change tests swap it in).

Every model written here carries the metadata entry kavren.test_model = true, so the program can say
that a loaded model is a stand-in whose search results mean nothing.

With --cost-model OUTPUT it writes instead a random-weight model with the cost of CLIP ViT-B/32's
image tower: the same layer shapes and operators (32-pixel patches, width 768, 12 layers of 12-head
attention and a 3072-wide MLP, a 512-value output) behind the same interface. Its vectors mean
nothing; benchmarks load it to time the model as the real one costs. It is about 350 MB, so the
benchmark build writes it and the repository never holds it.

Run with Debian's python3-onnx: /usr/bin/python3 tools/generate_test_models.py [--cost-model OUTPUT]
"""

import os
import sys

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

# The metadata entry that marks a stand-in model.
TEST_MODEL_MARK = {"kavren.test_model": "true"}

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test", "fixtures", "models")


def projection(seed=SEED):
    # numpy's legacy RandomState draws the same numbers on every platform and numpy version.
    matrix = np.random.RandomState(seed).standard_normal((FEATURES, DIMENSION))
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


def build(name, output_shape, tail_nodes, extra_initializers, seed=SEED):
    initializers = [
        numpy_helper.from_array(np.array([1, FEATURES], dtype=np.int64), "flat_shape"),
        numpy_helper.from_array(projection(seed), "projection"),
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
    helper.set_model_props(model, TEST_MODEL_MARK)
    onnx.checker.check_model(model)
    return model


def reshaped(shape):
    shape_name = "output_shape"
    return ([helper.make_node("Reshape", ["descriptor", shape_name], ["image_embeds"])],
            [numpy_helper.from_array(np.array(shape, dtype=np.int64), shape_name)])


# The model of real cost.
PATCH = 32
SIDE = 224
TOKENS = (SIDE // PATCH) ** 2 + 1
WIDTH = 768
LAYERS = 12
HEADS = 12
MLP = 3072
COST_SEED = 20261216


class CostGraph:
    def __init__(self):
        self.random = np.random.RandomState(COST_SEED)
        self.nodes = []
        self.initializers = []

    def weight(self, name, shape, scale=0.02):
        self.initializers.append(numpy_helper.from_array(
            (self.random.standard_normal(shape) * scale).astype(np.float32), name))
        return name

    def constant(self, name, values, dtype):
        self.initializers.append(numpy_helper.from_array(np.array(values, dtype=dtype), name))
        return name

    def node(self, op, inputs, output, **attributes):
        self.nodes.append(helper.make_node(op, inputs, [output], **attributes))
        return output

    def layer_norm(self, x, name):
        scale = self.constant(name + ".scale", np.ones(WIDTH), np.float32)
        bias = self.constant(name + ".bias", np.zeros(WIDTH), np.float32)
        return self.node("LayerNormalization", [x, scale, bias], name, axis=-1, epsilon=1e-5)

    def linear(self, x, name, inputs, outputs):
        product = self.node("MatMul", [x, self.weight(name + ".weight", (inputs, outputs))], name + ".product")
        return self.node("Add", [product, self.weight(name + ".bias", (outputs,))], name)

    def attention(self, x, name):
        qkv = self.linear(x, name + ".in", WIDTH, 3 * WIDTH)
        heads = self.node("Reshape", [qkv, "qkv_shape"], name + ".heads")
        # [3, 1, heads, tokens, head width]
        split = self.node("Transpose", [heads], name + ".split", perm=[2, 0, 3, 1, 4])
        q, k, v = (self.node("Gather", [split, f"index{i}"], f"{name}.{part}", axis=0)
                   for i, part in enumerate("qkv"))
        scaled = self.node("Mul", [q, "head_scale"], name + ".q_scaled")
        keys = self.node("Transpose", [k], name + ".k_t", perm=[0, 1, 3, 2])
        scores = self.node("MatMul", [scaled, keys], name + ".scores")
        weights = self.node("Softmax", [scores], name + ".weights", axis=-1)
        mixed = self.node("MatMul", [weights, v], name + ".mixed")
        joined = self.node("Transpose", [mixed], name + ".joined", perm=[0, 2, 1, 3])
        flat = self.node("Reshape", [joined, "token_shape"], name + ".flat")
        return self.linear(flat, name + ".out", WIDTH, WIDTH)

    def mlp(self, x, name):
        up = self.linear(x, name + ".fc", WIDTH, MLP)
        # QuickGELU, as CLIP uses: x * sigmoid(1.702 x)
        gate = self.node("Sigmoid", [self.node("Mul", [up, "gelu_scale"], name + ".gate_in")], name + ".gate")
        gelu = self.node("Mul", [up, gate], name + ".gelu")
        return self.linear(gelu, name + ".proj", MLP, WIDTH)


def build_cost_model():
    g = CostGraph()
    head_width = WIDTH // HEADS
    g.constant("qkv_shape", [1, TOKENS, 3, HEADS, head_width], np.int64)
    g.constant("token_shape", [1, TOKENS, WIDTH], np.int64)
    g.constant("patch_shape", [1, WIDTH, TOKENS - 1], np.int64)
    g.constant("head_scale", [head_width ** -0.5], np.float32)
    g.constant("gelu_scale", [1.702], np.float32)
    g.constant("class_index", 0, np.int64)
    for i in range(3):
        g.constant(f"index{i}", i, np.int64)

    patches = g.node("Conv", ["pixel_values", g.weight("patch.weight", (WIDTH, 3, PATCH, PATCH))], "patches",
                     kernel_shape=[PATCH, PATCH], strides=[PATCH, PATCH])
    grid = g.node("Reshape", [patches, "patch_shape"], "patch_grid")
    tokens = g.node("Transpose", [grid], "patch_tokens", perm=[0, 2, 1])
    x = g.node("Concat", [g.weight("class_embedding", (1, 1, WIDTH)), tokens], "tokens", axis=1)
    x = g.node("Add", [x, g.weight("positional_embedding", (1, TOKENS, WIDTH))], "positioned")
    x = g.layer_norm(x, "ln_pre")
    for layer in range(LAYERS):
        name = f"layer{layer}"
        x = g.node("Add", [x, g.attention(g.layer_norm(x, name + ".ln_1"), name + ".attn")], name + ".after_attn")
        x = g.node("Add", [x, g.mlp(g.layer_norm(x, name + ".ln_2"), name + ".mlp")], name + ".out")
    pooled = g.node("Gather", [x, "class_index"], "pooled", axis=1)
    pooled = g.layer_norm(pooled, "ln_post")
    g.node("MatMul", [pooled, g.weight("projection", (WIDTH, DIMENSION))], "image_embeds")

    graph = helper.make_graph(
        g.nodes, "vit_b32_cost",
        [helper.make_tensor_value_info("pixel_values", TensorProto.FLOAT, [1, 3, SIDE, SIDE])],
        [helper.make_tensor_value_info("image_embeds", TensorProto.FLOAT, [1, DIMENSION])],
        g.initializers,
    )
    model = helper.make_model(graph, producer_name="kavren-cost-model",
                              opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = IR_VERSION
    helper.set_model_props(model, TEST_MODEL_MARK)
    return model


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--cost-model":
        model = build_cost_model()
        onnx.checker.check_model(model)
        onnx.save(model, sys.argv[2])
        return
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
    seeds = {"clip_vit_b32_reseeded.onnx": SEED + 1}
    variants["clip_vit_b32_reseeded.onnx"] = variants["clip_vit_b32.onnx"]
    os.makedirs(OUT_DIR, exist_ok=True)
    for file_name, (shape, tail, extra) in variants.items():
        model = build(os.path.splitext(file_name)[0], shape, tail, extra, seeds.get(file_name, SEED))
        path = os.path.join(OUT_DIR, file_name)
        onnx.save(model, path)
        print(f"wrote {os.path.normpath(path)} ({os.path.getsize(path)} bytes)")


if __name__ == "__main__":
    main()
