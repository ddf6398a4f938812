#!/usr/bin/env python3
"""The pages of veskoweb in headless Chromium, over the build's sample classification.

Usage: browser_test.py VESKOWEB DATA_DIR SCREENSHOT_DIR

Starts veskoweb on a free port, drives the pages as a reader would and compares what
they show with what the server's API (the same core as the windows) gives for the same
question. Every wait is for a state of the page, never for a time.
"""
import json
import os
import subprocess
import sys
import unittest
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

VESKOWEB, DATA_DIR, SHOTS = sys.argv[1:4]
WAIT = 30  # seconds that a state may take to come, on a loaded machine


class Pages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([VESKOWEB, DATA_DIR, "--listen", "127.0.0.1:0", "--workers", "2"],
                                      stdout=subprocess.PIPE, text=True)
        # Ended even when a later step of the set-up fails, so that no server outlives the test.
        cls.addClassCleanup(cls.stopServer)
        line = cls.server.stdout.readline()
        assert line.startswith("veskoweb listening on "), line
        cls.base = line.split()[-1].rstrip("/")
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1000,900", "--lang=ru",
                         "--disable-dev-shm-usage"):
            options.add_argument(argument)
        options.binary_location = "/usr/bin/chromium"
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.addClassCleanup(cls.driver.quit)
        os.makedirs(SHOTS, exist_ok=True)

    @classmethod
    def stopServer(cls):
        cls.server.terminate()
        assert cls.server.wait(30) == 0

    def api(self, path):
        with urllib.request.urlopen(self.base + path) as answer:
            return json.load(answer)

    def wait(self, condition):
        return WebDriverWait(self.driver, WAIT).until(lambda d: condition(d))

    def shoot(self, name):
        self.driver.save_screenshot(os.path.join(SHOTS, "web_" + name + ".png"))

    def test_tree_opens_and_a_branch_expands(self):
        d = self.driver
        d.get(self.base + "/")
        top = self.api("/api/class/5/children")["children"]
        item = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "[role=treeitem][data-notation='5']"))
        self.assertEqual(item.get_attribute("aria-expanded"), "false")
        item.find_element(By.CSS_SELECTOR, ".toggle").click()
        self.wait(lambda d: item.get_attribute("aria-expanded") == "true"
                  and item.find_elements(By.CSS_SELECTOR, "[role=group] > [role=treeitem]"))
        shown = [li.get_attribute("data-notation")
                 for li in item.find_elements(By.CSS_SELECTOR, ":scope > [role=group] > [role=treeitem]")]
        self.assertEqual(shown, [c["notation"] for c in top])
        first = item.find_element(By.CSS_SELECTOR, "[role=group] > [role=treeitem]")
        self.assertEqual(first.get_attribute("aria-level"), "2")
        self.assertEqual(first.get_attribute("aria-posinset"), "1")
        self.shoot("tree")

    def test_keyword_search_finds_what_the_core_finds(self):
        d = self.driver
        d.get(self.base + "/search?q=" + urllib.parse.quote("физ") + "&type=keyword")
        found = self.api("/api/search?q=" + urllib.parse.quote("физ") + "&type=keyword")
        self.assertGreater(found["total"], 0)
        count = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "#count output"))
        self.assertEqual(int(count.text), found["total"])
        shown = [e.text for e in d.find_elements(By.CSS_SELECTOR, "main ul.classes .notation")]
        self.assertEqual(shown, [h["notation"] for h in found["hits"]])
        self.shoot("search")

    def test_class_page_shows_subordinates_and_references(self):
        d = self.driver
        d.get(self.base + "/class/001.89")
        see = self.api("/api/class/001.89")["see"]
        self.assertTrue(see)
        self.assertEqual(d.find_element(By.CSS_SELECTOR, "h1 .notation").text, "001.89")
        links = d.find_elements(By.CSS_SELECTOR, "section ul.classes a.class")
        self.assertTrue(links)
        target = see[0]["notation"]
        link = next(l for l in links if l.find_element(By.CSS_SELECTOR, ".notation").text == target)
        self.shoot("class_references")
        link.click()
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "h1 .notation")
                  and d.find_element(By.CSS_SELECTOR, "h1 .notation").text == target)
        d.get(self.base + "/class/53")
        children = self.api("/api/class/53/children")["children"]
        shown = [e.text for e in d.find_elements(By.CSS_SELECTOR, "section ul.classes .notation")]
        self.assertEqual(shown[:len(children)], [c["notation"] for c in children])
        self.shoot("class")

    def test_two_chosen_classes_give_the_navigators_line(self):
        d = self.driver
        d.get(self.base + "/class/53")
        d.execute_script("sessionStorage.clear()")
        d.get(self.base + "/class/53")
        expected = self.api("/api/line?n=531&n=53")["line"]
        self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "h1 input.choose")).click()
        d.find_element(By.CSS_SELECTOR, "section input.choose[value='531']").click()
        self.wait(lambda d: d.find_element(By.ID, "chosen-line").text.strip() == expected.strip())
        self.shoot("chosen")
        d.find_element(By.ID, "chosen-submit").click()
        line = self.wait(lambda d: d.find_elements(By.ID, "line") and d.find_element(By.ID, "line"))
        self.assertEqual(line.get_attribute("value"), expected)
        self.shoot("line")

    def test_a_typed_number_is_read_into_its_parts(self):
        d = self.driver
        number = '94(470)"1941/1945"'
        d.get(self.base + "/explain")
        field = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "main form input[name=n]"))
        field.send_keys(number)
        field.send_keys(Keys.ENTER)
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "#explained ol.parts > li"))
        parts = self.api("/api/explain?n=" + urllib.parse.quote(number))["parts"]
        shown = d.find_elements(By.CSS_SELECTOR, "#explained > ol.parts > li")
        self.assertEqual([li.get_attribute("data-kind") for li in shown], [p["kind"] for p in parts])
        self.shoot("explain")
        place = next(li for li in shown if li.get_attribute("data-kind") == "place")
        place.find_element(By.CSS_SELECTOR, "a.class").click()
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "h1 .notation")
                  and d.find_element(By.CSS_SELECTOR, "h1 .notation").text == "(470)")

    def test_the_keyboard_alone_walks_the_tree(self):
        d = self.driver
        d.get(self.base + "/")
        first = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "[role=tree] > [role=treeitem]"))
        first.click() if False else d.execute_script("arguments[0].focus()", first)
        active = lambda: d.switch_to.active_element
        active().send_keys(Keys.END)
        last = d.find_elements(By.CSS_SELECTOR, "[role=tree] > [role=treeitem]")[-1]
        self.wait(lambda d: active() == last)
        active().send_keys(Keys.HOME)
        self.wait(lambda d: active() == first)
        active().send_keys(Keys.ARROW_DOWN)
        second = d.find_elements(By.CSS_SELECTOR, "[role=tree] > [role=treeitem]")[1]
        self.wait(lambda d: active() == second)
        active().send_keys(Keys.ARROW_RIGHT)
        self.wait(lambda d: second.get_attribute("aria-expanded") == "true"
                  and second.find_elements(By.CSS_SELECTOR, "[role=group] [role=treeitem]"))
        active().send_keys(Keys.ARROW_RIGHT)
        child = second.find_element(By.CSS_SELECTOR, "[role=group] > [role=treeitem]")
        self.wait(lambda d: active() == child)
        active().send_keys(" ")
        self.wait(lambda d: child.get_attribute("aria-selected") == "true")
        active().send_keys(Keys.ARROW_LEFT)
        self.wait(lambda d: active() == second)
        active().send_keys(Keys.ARROW_LEFT)
        self.wait(lambda d: second.get_attribute("aria-expanded") == "false")
        active().send_keys("5")
        self.wait(lambda d: active().get_attribute("data-notation") == "5")
        self.shoot("keyboard")
        active().send_keys(Keys.ENTER)
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, "h1 .notation")
                  and d.find_element(By.CSS_SELECTOR, "h1 .notation").text == "5")
        d.execute_script("sessionStorage.clear()")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
