#!/usr/bin/python3
"""Lays a page out in headless Chromium, driven by Selenium, at each width asked for.

Usage: page_layout.py PAGE PROFILE WIDTH...

Prints one JSON object: {"widths": [{"width": W, "scroll_width": ..., "charts": [{"title",
"left", "right", "top", "bottom"}], "console": [messages]}]}. A width under 500 pixels is set
through the DevTools protocol, as a phone's (headless Chromium widens a narrower window).
"""

import json
import os
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def main():
    page, profile, widths = sys.argv[1], sys.argv[2], [int(w) for w in sys.argv[3:]]
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--disable-gpu", "--hide-scrollbars",
                     "--user-data-dir=" + profile, "--window-size=1280,1000"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        results = []
        for width in widths:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": 800, "deviceScaleFactor": 1,
                                    "mobile": width < 500})
            driver.get("file://" + page)
            layout = driver.execute_script("""
                const charts = [...document.querySelectorAll('svg.chart')].map(svg => {
                    const box = svg.getBoundingClientRect();
                    return {title: svg.querySelector('title').textContent, left: box.left,
                            right: box.right, top: box.top + window.scrollY,
                            bottom: box.bottom + window.scrollY};
                });
                return {width: window.innerWidth,
                        scroll_width: document.documentElement.scrollWidth, charts: charts};
            """)
            layout["console"] = [entry["message"] for entry in driver.get_log("browser")]
            results.append(layout)
        print(json.dumps({"widths": results}))
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
