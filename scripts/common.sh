# What the scripts in this folder share: the packages that the project needs and the way it is built.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages, by what they are needed for.
build_packages=(g++ cmake ninja-build pkg-config zlib1g-dev libmd-dev)
build_packages+=(libsdl1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev)
# SDL_image reads none of the program's pictures; the tests and the bench compare their results with its own.
build_packages+=(libsdl-image1.2-dev)
build_packages+=(libpng-dev libjpeg-dev libgif-dev libtiff-dev libwebp-dev)
build_packages+=(libsndfile1-dev libvorbis-dev libmpg123-dev libopenmpt-dev libfluidsynth-dev)
build_packages+=(libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev)
font_packages=(fonts-dejavu-core)
# The General MIDI sound font that MIDI music is played with.
sound_font_packages=(timgm6mb-soundfont)
display_packages=(xvfb xauth)
test_packages=(libgtest-dev libgmock-dev libx11-dev xdotool "${font_packages[@]}" "${sound_font_packages[@]}")
test_packages+=("${display_packages[@]}")
bench_packages=(python3 lua5.4 love libjpeg-turbo-progs webp "${font_packages[@]}" "${display_packages[@]}")
fuzz_packages=(clang libclang-rt-dev)
# The encoders that write the assets' fuzzers' seeds of JPEG, WebP, Ogg Vorbis, FLAC and MP3.
fuzz_packages+=(libjpeg-turbo-progs webp vorbis-tools flac lame)
format_packages=(clang-format)
# Only to make the compressed sounds in tests/framework/sounds again, each with
# sox -n -r 22050 -c 1 tone.ogg synth 0.2 square 110 vol 0.12
sound_tool_packages=(sox libsox-fmt-mp3)

# install_packages NAME...: installs those that are missing.
install_packages() {
    if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
        echo "This is not a Debian system. Make sure that it has its equivalents of: $*" >&2
        return
    fi
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure DIRECTORY [CMAKE OPTION...]
configure() {
    cmake -S "$root" -B "$1" -G Ninja --log-level=WARNING "${@:2}"
}

# Builds the fuzzers and their seeds, which end up in $fuzzers.
fuzzers=$root/build/fuzz/tests/fuzz
build_fuzzers() {
    configure "$root/build/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DSKYVALE_TESTS=ON -DSKYVALE_SANITIZE=ON -DSKYVALE_FUZZ=ON
    cmake --build "$root/build/fuzz" --target fuzzers
}
