"""Debian's chromium, headless, driven through Debian's chromedriver by
Selenium, with a fresh profile that reaches for nothing on the network."""
import os
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM_ARGUMENTS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update", "--disable-sync",
                      "--window-size=1280,2200"]


def start_browser(download_folder=None):
    """A new browser with a profile folder of its own (removed when the
    returned folder object is cleaned up or garbage-collected); downloads go
    to `download_folder` without a question, when one is given."""
    profile = tempfile.TemporaryDirectory(prefix="redivu-panel-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in CHROMIUM_ARGUMENTS:
        options.add_argument(argument)
    options.add_argument("--user-data-dir=" + profile.name)
    if download_folder:
        options.add_experimental_option("prefs", {"download.default_directory": download_folder,
                                                  "download.prompt_for_download": False})
    browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    if download_folder:
        browser.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": download_folder})
    return browser, profile
