"""Writes the tiny segmentation models the background-remover tests run.

Both take "input" [1,3,320,320] and declare a [1,1,320,320] mask as their
first output, the same contract as the real salient-object network:

  mask_red.onnx    mask = red channel (a 1x1 convolution with weights 1,0,0)
  mask_decoys.onnx the same mask, plus two unused outputs computed before
                   and after it and declared after it, so that a reader
                   taking "some" output instead of the first declared one
                   gets a different picture.

Usage: make_test_models.py <output folder>
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

SIZE = 320


def conv_node():
    return helper.make_node("Conv", ["input", "w", "b"], ["mask"],
                            kernel_shape=[1, 1], name="mask_conv")


def initializers():
    w = numpy_helper.from_array(
        np.array([1.0, 0.0, 0.0], dtype=np.float32).reshape(1, 3, 1, 1), "w")
    b = numpy_helper.from_array(np.zeros(1, dtype=np.float32), "b")
    return [w, b]


def value(name, channels):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT,
                                         [1, channels, SIZE, SIZE])


def save(graph, path):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 6
    onnx.checker.check_model(model)
    onnx.save(model, path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    save(helper.make_graph([conv_node()], "mask_red", [value("input", 3)],
                           [value("mask", 1)], initializers()),
         os.path.join(out, "mask_red.onnx"))

    before = helper.make_node("Sigmoid", ["input"], ["decoy_before"], name="decoy_before")
    after = helper.make_node("Sigmoid", ["input"], ["decoy_after"], name="decoy_after")
    save(helper.make_graph([before, conv_node(), after], "mask_decoys",
                           [value("input", 3)],
                           [value("mask", 1), value("decoy_before", 3),
                            value("decoy_after", 3)],
                           initializers()),
         os.path.join(out, "mask_decoys.onnx"))


if __name__ == "__main__":
    main()
