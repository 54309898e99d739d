#!/usr/bin/python3
"""make previews: a picture of every catalogued room, taken by the real binary in a window
(under Xvfb, or SDL's offscreen driver) just after the level-start camera move, and one contact
sheet of them all with their names.

usage: previews.py LOOTLOOP ASSETS OUT_DIR [--frame N] [--jobs N]"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

from PIL import Image, ImageDraw, ImageFont  # python3-pil (scripts/install-deps.sh)

WIDTH, HEIGHT = 360, 640
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def label(room):
    index, chapter, number, name = room[:4]
    return ("tutorial" if index < 0 else "%d-%d" % (chapter, number)), name


def shoot(lootloop, assets, out_dir, frame, room):
    index, _, _, name = room[:4]
    png = os.path.join(out_dir, "%02d_%s.png" % (index + 1, name))
    data = tempfile.mkdtemp(prefix="lootloop-preview-")
    env = dict(os.environ)
    if not env.get("DISPLAY"):
        env["SDL_VIDEODRIVER"] = "offscreen"
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    cmd = [lootloop, "--assets", assets, "--data-dir", data, "--level", str(index), "--width", str(WIDTH),
           "--height", str(HEIGHT), "--screenshot", png, "--at-frame", str(frame)]
    r = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    shutil.rmtree(data, ignore_errors=True)
    if r.returncode != 0 or not os.path.exists(png):
        return room, None, r.stdout[-2000:]
    return room, png, ""


def contact_sheet(shots, path, columns):
    thumb_w, thumb_h = WIDTH // 2, HEIGHT // 2
    caption = 34
    pad = 8
    rows = (len(shots) + columns - 1) // columns
    sheet = Image.new("RGB", (pad + columns * (thumb_w + pad), pad + rows * (thumb_h + caption + pad)),
                      (24, 26, 32))
    draw = ImageDraw.Draw(sheet)
    bold = ImageFont.truetype(FONT_BOLD, 14)
    font = ImageFont.truetype(FONT, 12)
    for i, (room, png) in enumerate(shots):
        x = pad + (i % columns) * (thumb_w + pad)
        y = pad + (i // columns) * (thumb_h + caption + pad)
        number, name = label(room)
        draw.text((x + 2, y + 1), number, font=bold, fill=(255, 214, 102))
        draw.text((x + 2, y + 18), name, font=font, fill=(235, 235, 235))
        if png:
            sheet.paste(Image.open(png).convert("RGB").resize((thumb_w, thumb_h), Image.LANCZOS), (x, y + caption))
        else:
            draw.rectangle([x, y + caption, x + thumb_w - 1, y + caption + thumb_h - 1], outline=(220, 60, 60))
            draw.text((x + 8, y + caption + 8), "no picture", font=font, fill=(220, 60, 60))
    sheet.save(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lootloop")
    ap.add_argument("assets")
    ap.add_argument("out_dir")
    # The level-start move (the StartLevel clip, 1.4 s) ends at about frame 86 at 60 frames a second.
    ap.add_argument("--frame", type=int, default=90)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--columns", type=int, default=8)
    a = ap.parse_args()
    os.makedirs(a.out_dir, exist_ok=True)
    rooms = catalogue.rooms(a.assets)
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(lambda r: shoot(a.lootloop, a.assets, a.out_dir, a.frame, r), rooms))
    failed = [(room, log) for room, png, log in results if not png]
    for room, log in failed:
        print("previews: no picture of %s %s:\n%s" % (*label(room), log), file=sys.stderr)
    sheet = os.path.join(a.out_dir, "contact_sheet.png")
    contact_sheet([(room, png) for room, png, _ in results], sheet, a.columns)
    print("previews: %d rooms in %s, contact sheet %s" % (len(rooms) - len(failed), a.out_dir, sheet))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
