plugins {
    id("com.android.application")
}

android {
    namespace = "nl.rekeneiland.app"
    compileSdk = 35
    ndkVersion = "27.2.12479018"

    defaultConfig {
        applicationId = "nl.rekeneiland.app"
        minSdk = 21
        targetSdk = 35
        versionCode = 1
        versionName = "1.0"

        ndk {
            abiFilters += listOf("arm64-v8a", "armeabi-v7a", "x86_64")
        }
        externalNativeBuild {
            cmake {
                // The class paths must match the Java classes below (these are the defaults).
                arguments += listOf(
                    "-DANDROID_JNI_CLASS_PATH=nl/rekeneiland/app/RekenNative",
                    "-DBRIDGE_CLASS_PATH=nl/rekeneiland/app/NativeUtils",
                    "-DANDROID_STL=c++_static",
                )
                targets += "reken"
            }
        }
    }

    externalNativeBuild {
        cmake {
            path = file("src/main/cpp/CMakeLists.txt")
            version = "3.22.1"
        }
    }

    sourceSets {
        getByName("main") {
            // The repository's hd/ and sd/ go into the APK as they are.
            assets.srcDirs("../../assets")
        }
    }

    compileOptions {
        sourceCompatibility = JavaVersion.VERSION_17
        targetCompatibility = JavaVersion.VERSION_17
    }

    buildTypes {
        release {
            isMinifyEnabled = false
        }
    }
}
