#!/usr/bin/python3
"""Writes tiny face models that OpenCV 4.6's FaceDetectorYN and
FaceRecognizerSF run, for test frames of one size.

    make_face_models.py OUT_DIR WIDTH HEIGHT

The detector reads a code from the frame: the mean of the top-left 8x8
patch (its green channel). Each code band lights one or two priors whose
boxes and landmarks are fixed (see CODES), so a test picks what is found by
painting that patch. A black patch in a frame whose red mean is 70 or more (what a
turned copy shows) lights one more face. Every other code finds
nothing. Files written:

  detector.onnx        the code detector above
  detector_none.onnx   a detector that never finds a face
  recognizer.onnx      128 values: red minus green in the first 64, green
                       minus red in the last 64 (owner red, stranger green)
  recognizer_flip.onnx the same with the halves swapped
  recognizer_short.onnx only 64 values
"""
import math
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

# The code of each slot and its faces: (x, y, w, h, eye distance).
CODES = {
    30: [(40, 20, 80, 80, 28)],                          # one face
    60: [(2, 20, 70, 70, 24), (86, 20, 70, 70, 24)],     # two faces
    90: [(-20, 30, 47, 60, 8)],                          # too small, cut off, eyes too close
    120: [(-20, 20, 80, 80, 28)],                        # 25 % outside
    150: [(40, 20, 80, 80, 8)],                          # eyes too close
}
ROTATED = (40, 20, 80, 80, 28)  # black patch, red frame


def priors(width, height):
    f2 = (((width + 1) // 2) // 2, ((height + 1) // 2) // 2)
    f3 = (f2[0] // 2, f2[1] // 2)
    f4 = (f3[0] // 2, f3[1] // 2)
    f5 = (f4[0] // 2, f4[1] // 2)
    f6 = (f5[0] // 2, f5[1] // 2)
    sizes = [[10, 16, 24], [32, 48], [64, 96], [128, 192, 256]]
    steps = [8, 16, 32, 64]
    out = []
    for (fw, fh), mins, step in zip([f3, f4, f5, f6], sizes, steps):
        for h in range(fh):
            for w in range(fw):
                for m in mins:
                    out.append(((w + 0.5) * step / width, (h + 0.5) * step / height, m / width, m / height))
    return out


def loc_row(prior, face, width, height):
    """The 14 deltas that decode to the face's box and landmarks."""
    px, py, pw, ph = prior
    x, y, w, h, eyes = face
    cx, cy = x + w / 2, y + h / 2
    # Landmarks: eyes `eyes` apart at 40 % height, nose, mouth corners.
    points = [(cx - eyes / 2, y + 0.4 * h), (cx + eyes / 2, y + 0.4 * h), (cx, y + 0.6 * h),
              (cx - eyes / 2.4, y + 0.8 * h), (cx + eyes / 2.4, y + 0.8 * h)]
    row = [(cx / width - px) / (0.1 * pw), (cy / height - py) / (0.1 * ph),
           math.log(w / (pw * width)) / 0.1, math.log(h / (ph * height)) / 0.2]
    for lx, ly in points:
        row += [(lx / width - px) / (0.1 * pw), (ly / height - py) / (0.1 * ph)]
    return row


def features(nodes, inits):
    """[1, 6]: the frame's mean B, G, R and the top-left patch's mean B, G, R."""
    inits += [numpy_helper.from_array(np.array(v, dtype=np.int64), n) for n, v in
              [("s0", [0, 0]), ("s1", [8, 8]), ("sa", [2, 3])]]
    nodes += [
        helper.make_node("GlobalAveragePool", ["input"], ["whole4"]),
        helper.make_node("Flatten", ["whole4"], ["whole"], axis=1),
        helper.make_node("Slice", ["input", "s0", "s1", "sa"], ["patch"]),
        helper.make_node("GlobalAveragePool", ["patch"], ["patch4"]),
        helper.make_node("Flatten", ["patch4"], ["corner"], axis=1),
        helper.make_node("Concat", ["whole", "corner"], ["f"], axis=1),
    ]


def dense(nodes, inits, name, weight, bias, shape, squash):
    inits += [numpy_helper.from_array(weight.T.astype(np.float32), name + "_w"),
              numpy_helper.from_array(bias.astype(np.float32), name + "_b"),
              numpy_helper.from_array(np.array(shape, dtype=np.int64), name + "_shape")]
    nodes.append(helper.make_node("Gemm", ["f", name + "_w", name + "_b"], [name + "_flat"], transB=1))
    source = name + "_flat"
    if squash:
        nodes.append(helper.make_node("Sigmoid", [source], [name + "_squashed"]))
        source = name + "_squashed"
    nodes.append(helper.make_node("Reshape", [source, name + "_shape"], [name]))


def detector(path, width, height, lit):
    table = priors(width, height)
    n = len(table)
    loc_b = np.zeros((n, 14))
    cls_w = np.zeros((6, n * 2))
    cls_b = np.zeros(n * 2)
    iou_w = np.zeros((6, n))
    iou_b = np.zeros(n)
    slot = 0
    patch_g, frame_r = 4, 2
    if lit:
        for code, faces in CODES.items():
            for face in faces:
                i = slot * 7 + 3  # spread over the first feature map
                slot += 1
                loc_b[i] = loc_row(table[i], face, width, height)
                # Lit while the patch is within about 8 of the code (OpenCV
                # clamps the iou row to 0..1 itself).
                cls_w[patch_g, i * 2 + 1] = 2.0
                cls_b[i * 2 + 1] = -2.0 * (code - 10)
                iou_w[patch_g, i] = -0.2
                iou_b[i] = 0.2 * (code + 10)
        i = slot * 7 + 3
        loc_b[i] = loc_row(table[i], ROTATED, width, height)
        cls_w[patch_g, i * 2 + 1] = -4.0
        cls_b[i * 2 + 1] = 20.0
        iou_w[frame_r, i] = 0.1
        iou_b[i] = -6.0
    nodes, inits = [], []
    features(nodes, inits)
    dense(nodes, inits, "loc", np.zeros((6, n * 14)), loc_b.reshape(-1), [n, 14], False)
    dense(nodes, inits, "conf", cls_w, cls_b, [n, 2], True)
    dense(nodes, inits, "iou", iou_w, iou_b, [n, 1], True)
    graph = helper.make_graph(
        nodes, "detector", [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, height, width])],
        [helper.make_tensor_value_info(o, TensorProto.FLOAT, [n, k]) for o, k in (("loc", 14), ("conf", 2), ("iou", 1))],
        inits)
    onnx.save(helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)]), path)


def recognizer(path, flip, size):
    # The blob is RGB: channel 0 red, 1 green.
    weight = np.zeros((3, size))
    half = size // 2
    first, second = (slice(half, size), slice(0, half)) if flip else (slice(0, half), slice(half, size))
    weight[0, first], weight[1, first] = 1.0, -1.0
    weight[0, second], weight[1, second] = -1.0, 1.0
    inits = [numpy_helper.from_array(weight.T.astype(np.float32), "w"),
             numpy_helper.from_array(np.zeros(size, dtype=np.float32), "b")]
    nodes = [helper.make_node("GlobalAveragePool", ["data"], ["m4"]),
             helper.make_node("Flatten", ["m4"], ["m"], axis=1),
             helper.make_node("Gemm", ["m", "w", "b"], ["fc1"], transB=1)]
    graph = helper.make_graph(nodes, "recognizer",
                              [helper.make_tensor_value_info("data", TensorProto.FLOAT, [1, 3, 112, 112])],
                              [helper.make_tensor_value_info("fc1", TensorProto.FLOAT, [1, size])], inits)
    onnx.save(helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)]), path)


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    os.makedirs(out, exist_ok=True)
    detector(os.path.join(out, "detector.onnx"), width, height, True)
    detector(os.path.join(out, "detector_none.onnx"), width, height, False)
    recognizer(os.path.join(out, "recognizer.onnx"), False, 128)
    recognizer(os.path.join(out, "recognizer_flip.onnx"), True, 128)
    recognizer(os.path.join(out, "recognizer_short.onnx"), False, 64)


if __name__ == "__main__":
    main()
