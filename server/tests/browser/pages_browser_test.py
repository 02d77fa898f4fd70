"""The account pages in headless Chromium, against the real server on loopback.

Usage: pages_browser_test.py PATH_TO_ZIVOZODU_SHARE
"""

import json
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request
import uuid
import zlib

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

SERVER_BINARY = None


def tiny_png():
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = b"".join(b"\x00" + b"\xff\x00\x00" * 4 for _ in range(4))
    header = struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


class Server:
    def __init__(self):
        self.data = tempfile.TemporaryDirectory()
        self.process = subprocess.Popen(
            [SERVER_BINARY, "--data", self.data.name, "--listen", "127.0.0.1:0"],
            stderr=subprocess.PIPE, text=True)
        for line in self.process.stderr:
            found = re.search(r"ouvindo em (http://127\.0\.0\.1:\d+)", line)
            if found:
                self.base = found.group(1)
                return
        raise RuntimeError("the server ended before listening")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.data.cleanup()

    def call(self, method, path, headers=None, body=None):
        request = urllib.request.Request(self.base + path, data=body, method=method,
                                         headers=headers or {})
        try:
            with urllib.request.urlopen(request) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def ping(self, key):
        return self.call("POST", "/api/ping", {"X-Veru-Key": key})[0]

    def upload(self, key):
        boundary = uuid.uuid4().hex
        body = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"expires\"\r\n\r\n86400\r\n"
                f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; "
                f"filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n").encode()
        body += tiny_png() + f"\r\n--{boundary}--\r\n".encode()
        status, answer = self.call("POST", "/api/upload", {
            "X-Veru-Key": key, "Content-Type": f"multipart/form-data; boundary={boundary}"}, body)
        assert status == 200, answer
        return json.loads(answer)


def page_is_gone(element):
    """Whether the page that held `element` has been replaced. Chromium answers for a node of a
    page being torn down either "stale element" or "node does not belong to the document"."""
    try:
        element.is_enabled()
        return False
    except StaleElementReferenceException:
        return True
    except WebDriverException as error:
        if "does not belong to the document" in str(error):
            return True
        raise


class PagesInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        cls.profile = tempfile.TemporaryDirectory()
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                     f"--user-data-dir={cls.profile.name}", "--window-size=375,800"):
            options.add_argument(flag)
        cls.browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()
        cls.profile.cleanup()

    def open(self, path):
        self.browser.get(self.server.base + path)

    def find(self, css):
        return self.browser.find_elements(By.CSS_SELECTOR, css)

    def navigating(self, action):
        """Runs action (a click or a script that submits a form) and waits for the next page."""
        old_page = self.browser.find_element(By.TAG_NAME, "html")
        action()
        wait = WebDriverWait(self.browser, 60)
        wait.until(lambda b: page_is_gone(old_page))
        wait.until(lambda b: b.execute_script("return document.readyState") == "complete")

    def click(self, element):
        self.navigating(element.click)

    def submit_account_form(self, email, password):
        self.find("#email")[0].send_keys(email)
        self.find("#senha")[0].send_keys(password)
        self.click(self.find("main form button")[0])

    def shown_key(self):
        keys = self.find("#chave")
        return keys[0].text if keys else None

    def fits_phone_width(self):
        return self.browser.execute_script(
            "return document.documentElement.scrollWidth <= window.innerWidth")

    def test_account_lifecycle(self):
        browser = self.browser
        self.open("/cadastro")
        self.assertTrue(self.fits_phone_width())
        self.submit_account_form("rui@example.com", "senha-boa-123")

        # Signed up: the dashboard shows the key once, with the link that configures the program.
        self.assertTrue(browser.current_url.endswith("/painel"))
        self.assertEqual(self.find("#conta")[0].text, "rui@example.com")
        key = self.shown_key()
        self.assertTrue(key and key.startswith("veru_"), key)
        link = urllib.parse.urlsplit(self.find("#abrir")[0].get_attribute("href"))
        self.assertEqual((link.scheme, link.netloc), ("zivozodu", "auth"))
        query = urllib.parse.parse_qs(link.query)
        self.assertEqual(query["key"], [key])
        self.assertEqual(query["server"], [self.server.base])
        self.assertTrue(self.fits_phone_width())
        browser.refresh()
        self.assertIsNone(self.shown_key())
        self.assertEqual(self.find("#abrir"), [])

        # A link uploaded through the API appears with its thumbnail and lifetime; revoke it.
        link_id = self.server.upload(key)["id"]
        browser.refresh()
        row = self.find(f'li[data-id="{link_id}"]')[0]
        # A day-long link reads "24 h" for the first half hour of its life.
        self.assertIn("expira em 24 h", row.text)
        thumbnail = row.find_element(By.TAG_NAME, "img")
        WebDriverWait(browser, 60).until(
            lambda b: b.execute_script("return arguments[0].complete", thumbnail))
        self.assertEqual(browser.execute_script("return arguments[0].naturalWidth", thumbnail), 4)
        self.assertEqual(self.server.call("GET", f"/s/{link_id}")[0], 200)
        self.click(row.find_element(By.CSS_SELECTOR, "button"))
        self.assertEqual(self.find(f'li[data-id="{link_id}"]'), [])
        self.assertEqual(self.server.call("GET", f"/s/{link_id}")[0], 404)

        # A form without its CSRF token is refused and changes nothing.
        self.navigating(lambda: browser.execute_script(
            "const f = document.querySelector('form[action=\"/painel/nova-chave\"]');"
            "f.querySelector('input[name=csrf]').remove(); f.submit();"))
        self.assertIn("Formulário expirado", self.find("#erro")[0].text)
        self.assertEqual(self.server.ping(key), 200)

        # A new key replaces the old one at once.
        self.open("/painel")
        self.click(self.find('form[action="/painel/nova-chave"] button')[0])
        new_key = self.shown_key()
        self.assertTrue(new_key and new_key != key)
        self.assertEqual(self.server.ping(key), 401)
        self.assertEqual(self.server.ping(new_key), 200)

        # Signing out ends the session; signing in again brings the dashboard, without a key.
        self.click(self.find('form[action="/sair"] button')[0])
        self.assertTrue(browser.current_url.endswith("/entrar"))
        self.open("/painel")
        self.assertTrue(browser.current_url.endswith("/entrar"))
        self.submit_account_form("rui@example.com", "senha-boa-123")
        self.assertTrue(browser.current_url.endswith("/painel"))
        self.assertIsNone(self.shown_key())

        # Deleting the account asks first, then removes it and its key.
        self.click(self.find('a[href="/painel/excluir-conta"]')[0])
        self.click(self.find("main form button")[0])
        self.assertTrue(browser.current_url.endswith("/cadastro"))
        self.assertEqual(self.server.ping(new_key), 401)


if __name__ == "__main__":
    SERVER_BINARY = sys.argv.pop(1)
    unittest.main()
