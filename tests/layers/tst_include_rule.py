#!/usr/bin/env python3
"""The include rule finds each kind of fault in a small tree made to hold them."""
import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import include_rule  # noqa: E402


class IncludeRule(unittest.TestCase):
    def test_every_fault_and_no_other(self):
        tree = os.path.join(here, 'wrong')
        faults = include_rule.check(tree, include_rule.read_layers(os.path.join(tree, 'layers.md')))
        self.assertEqual(faults, [
            'common/rules.h:4: <sys/stat.h> outside desktop/, os/',
            'common/rules.h:5: common/ may not include desktop/',
            'desktop/window.cpp:4: <iconv.h> outside os/',
            'desktop/window.cpp:5: "nowhere/thing.h" is in no folder of the layers',
            'os/files.h:4: os/ may not include common/',
        ])

    def test_table_of_the_developers_notes(self):
        layers = include_rule.read_layers(os.path.join(here, '..', '..', 'docs', 'DEVELOPING.md'))
        self.assertEqual(layers['os'], set())
        self.assertEqual(layers['common'], {'os'})


if __name__ == '__main__':
    unittest.main()
