#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, test, benchmark and run Lumivex Selvo.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang
  # libFuzzer and the sanitizer runtimes for clang (only recommended by clang, so not pulled in)
  libclang-rt-14-dev
  # clang's OpenMP runtime: LibRaw's build flags ask for OpenMP in the fuzzing build
  libomp-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # UI
  qt6-base-dev fonts-material-design-icons-iconfont
  # images and metadata
  libturbojpeg0-dev libjpeg-turbo-progs libheif-dev libpng-dev libtiff-dev libraw-dev libexiv2-dev
  # libjpeg's own interface: the JPEG repair's decode check reads each warning the decoder gives
  libjpeg62-turbo-dev
  # deflate for the hand-built PNG and TIFF fixtures
  zlib1g-dev
  # faces: dlib's detector and shape model; the frontal-face cascade that confirms faces dlib scores low (data
  # only, read at run time), and expat to read it
  libdlib-dev libdlib-data opencv-data libexpat1-dev
  # dlib's CMake package links these by their development names
  libblas-dev liblapack-dev
  # system services
  libssl-dev libcurl4-openssl-dev nlohmann-json3-dev libicu-dev libblkid-dev
  libsecret-1-dev gnome-keyring dbus dbus-x11
  # the authorities HTTPS requests to the AI services are checked against
  ca-certificates
  # well-formedness check of merged XMP sidecars; the location blanked in XMP packets
  libexpat1-dev
  # peers and fixture tools used by tests and benchmarks
  libimage-exiftool-perl ffmpeg libvips-tools libxxhash-dev xvfb xdotool xauth
  # xmllint: the sidecar tests check merged sidecars with it; xxhsum: the copy tests check digests with it
  libxml2-utils xxhash
  # lua5.1 and luac5.1: the Lightroom Classic plug-in's tests
  lua5.1
  # heif-enc, for the HEIC photos of the metadata and location-removal tests; heif-convert, for their pixels
  libheif-examples
  # the HTTPS tests make their certificate authority and server certificates with it
  openssl
  # desktop-file-validate: the install test checks the installed desktop entry with it
  desktop-file-utils
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
