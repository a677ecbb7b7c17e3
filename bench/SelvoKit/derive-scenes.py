#!/usr/bin/python3
# Derives the photos without people that FalseFacesBench reads, from pictures that Debian packages ship:
# opencv-doc (examples/data), python3-skimage (data), plasma-workspace-wallpapers, lomiri-wallpapers-16.04,
# mate-backgrounds and the monuments and animal photos inside gcompris-qt-data's Qt resource files. Each picture
# is saved at most 1,024 pixels on the long side as a JPEG; large ones also give their centre half, and building
# pictures the left and right halves of their middle (details as a longer lens frames them), enlarged to 1,024.
# Statues with human faces are left out. Needs python3-pil (with WebP).
#   derive-scenes.py OUTPUT-FOLDER
import glob, io, os, struct, sys, zlib
from PIL import Image

Image.MAX_IMAGE_PIXELS = None

OPENCV = "/usr/share/doc/opencv-doc/examples/data/"
SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data/"
WALLPAPERS = "/usr/share/wallpapers/"
BACKGROUNDS = "/usr/share/backgrounds/"
GCOMPRIS = "/usr/share/gcompris-qt/rcc/"
FACES_CARVED = {"cabrillo", "mountRushmore", "statueofLiberty", "christTheRedeemer"}


def resource_files(rcc):
    """(path, bytes) of every file in a Qt binary resource file."""
    data = open(rcc, "rb").read()
    magic, version, tree, payload, names = struct.unpack(">4sIIII", data[:20])
    assert magic == b"qres", rcc
    node_size = 14 if version == 1 else 22

    def name(offset):
        length = struct.unpack(">H", data[names + offset:names + offset + 2])[0]
        return data[names + offset + 6:names + offset + 6 + 2 * length].decode("utf-16-be")

    def walk(index, prefix):
        at = tree + index * node_size
        name_offset, flags = struct.unpack(">IH", data[at:at + 6])
        path = prefix + "/" + name(name_offset) if index else ""
        if flags & 2:  # a directory
            count, first = struct.unpack(">II", data[at + 6:at + 14])
            for child in range(first, first + count):
                yield from walk(child, path)
            return
        offset = struct.unpack(">I", data[at + 10:at + 14])[0]
        size = struct.unpack(">I", data[payload + offset:payload + offset + 4])[0]
        content = data[payload + offset + 4:payload + offset + 4 + size]
        if flags & 1:  # zlib, after the uncompressed size
            content = zlib.decompress(content[4:])
        yield path, content

    yield from walk(0, "")


def sources():
    for name in ("aero1.jpg aero3.jpg aloeL.jpg apple.jpg baboon.jpg board.jpg box_in_scene.png building.jpg "
                 "butterfly.jpg cards.png chicky_512.png ela_original.jpg fruits.jpg graf1.png graf3.png home.jpg "
                 "leuvenA.jpg leuvenB.jpg licenseplate_motion.jpg orange.jpg pca_test1.jpg rubberwhale1.png "
                 "smarties.png squirrel_cls.jpg starry_night.jpg stuff.jpg").split():
        yield "cv", name, Image.open(OPENCV + name)
    for name in ("brick.png coffee.png chelsea.png coins.png grass.png gravel.png motorcycle_left.png rocket.jpg "
                 "hubble_deep_field.jpg moon.png ihc.png retina.jpg").split():
        yield "sk", name, Image.open(SKIMAGE + name)
    for name in "BytheWater ColdRipple DarkestHour EveningGlow FallenLeaf Grey Path Kite summer_1am OneStandsOut".split():
        largest = max(glob.glob(WALLPAPERS + name + "/contents/images/*"), key=os.path.getsize)
        yield "wp", name, Image.open(largest)
    for name in ("Bridge_by_Sander_Klootwijk.jpg Dragonfly_by_Bolly.jpg Kleiber_by_Lukas_Baubkus.jpg "
                 "Picture_0B_by_freespace.jpg Picture_1A_by_freespace.jpg aitzgorri_by_Aitzol_Berasategi.jpg "
                 "analogpattern_by_Peter_Nerlich.jpg friends_by_Aitzol_Berasategi.jpg free_by_Peter_Nerlich.jpg "
                 "life_by_Aitzol_Berasategi.jpg picosdeeuropa_by_Aitzol_Berasategi.jpg "
                 "seeding_by_Clements_Engelhardt.jpg sunset_by_Aitzol_Berasategi.jpg").split():
        yield "bg", name, Image.open(BACKGROUNDS + name)
    for path in sorted(glob.glob(BACKGROUNDS + "mate/nature/*.jpg")):
        yield "mate", os.path.basename(path), Image.open(path)
    for rcc, kind, wanted in (("explore_monuments.rcc", "mon", lambda p: True),
                              ("details.rcc", "det", lambda p: p.endswith("_background.webp") and "Gogh" not in p
                               and "Tanguy" not in p),
                              ("erase.rcc", "zoo", lambda p: p.endswith(".webp"))):
        for path, content in sorted(resource_files(GCOMPRIS + rcc)):
            stem = os.path.splitext(os.path.basename(path))[0]
            if path.endswith((".webp", ".jpg", ".png")) and wanted(path) and stem not in FACES_CARVED:
                yield kind, os.path.basename(path), Image.open(io.BytesIO(content))


def main(out):
    os.makedirs(out, exist_ok=True)
    count = 0
    for kind, name, picture in sources():
        picture = picture.convert("RGB")
        width, height = picture.size
        views = [("", picture)]
        if max(width, height) >= 1900:
            views.append(("-centre", picture.crop((width // 4, height // 4, width * 3 // 4, height * 3 // 4))))
        elif kind in ("mon", "det"):
            for suffix, left in (("-left", 0), ("-right", width // 2)):
                half = picture.crop((left, height // 4, left + width // 2, height * 3 // 4))
                views.append((suffix, half.resize((1024, round(1024 * height / width)), Image.BICUBIC)))
        for suffix, view in views:
            view = view.copy()
            view.thumbnail((1024, 1024), Image.BOX)
            view.save(f"{out}/{kind}-{os.path.splitext(name)[0]}{suffix}.jpg", quality=92)
            count += 1
    print(count, "photos without people in", out)


main(sys.argv[1])
