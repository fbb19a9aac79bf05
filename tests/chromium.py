"""Headless Chromium for the browser tests: Debian's chromium and chromedriver
through selenium, a profile of its own removed afterwards, and the browser's
console and network logs kept for the tests to read."""
import contextlib
import tempfile
from collections.abc import Iterator

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]


@contextlib.contextmanager
def headless_chromium(width: int, height: int) -> Iterator[webdriver.Chrome]:
    opts = webdriver.ChromeOptions()
    for f in FLAGS + [f"--window-size={width},{height}"]:
        opts.add_argument(f)
    with tempfile.TemporaryDirectory() as profile:
        opts.add_argument("--user-data-dir=" + profile)
        opts.binary_location = "/usr/bin/chromium"
        opts.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
        try:
            yield driver
        finally:
            driver.quit()
